#pragma once

#include <QDialog>

class ActionButton;
class KitLabel;
class QVBoxLayout;

// A sheet of the voice-input settings, window-modal over its page: a header with the title (semibold)
// and "Done", which Escape also presses, over the body the caller adds, inset by 24.
class InputPreferencesSheet : public QDialog
{
    Q_OBJECT
public:
    InputPreferencesSheet(const QString& title, int spacing, QWidget* parent);

    // Where the body goes.
    QVBoxLayout* body() const { return m_column; }

    static constexpr int inset = 24;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    KitLabel* m_title;
    ActionButton* m_done;
};
