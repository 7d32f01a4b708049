#pragma once

#include <QWidget>

// A floating panel of the shell: a frameless window above the others, on every desktop, shown
// without taking the activation and refusing the keyboard focus until a subclass lets it take it.
// It hosts one content widget that fills it; the panel sizes the content, not the other way round.
class FloatingPanel : public QWidget
{
    Q_OBJECT
public:
    // Puts the content in (the former content is deleted; none leaves the panel empty).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

protected:
    explicit FloatingPanel(const QString& name, QWidget* parent = nullptr);

    // Lets the window manager give the panel the keyboard, or stops it from doing so again.
    void setAcceptsKeyboard(bool accept);
    // After the content was put in and laid out.
    virtual void contentChanged() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content = nullptr;
};
