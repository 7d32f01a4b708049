#pragma once

#include <QList>
#include <QWidget>

// A window of the test that takes the keyboard focus and writes down the keys it receives (modifier
// keys left out): what another application would get while the shortcut watches the keyboard.
// Needs Qt's xcb platform on the test session's display.
class FocusedTestWindow : public QWidget
{
public:
    FocusedTestWindow();

    // Shows the window and waits until it has the focus; false when it does not get it.
    bool showFocused();
    // Qt key codes of the presses received so far.
    QList<int> keys() const { return m_keys; }
    // Waits until the key has arrived; false when it has not within the time.
    bool waitForKey(int key, int milliseconds = 2000);
    void clear() { m_keys.clear(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<int> m_keys;
};
