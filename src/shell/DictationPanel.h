#pragma once

#include <QWidget>

// The floating dictation bar's window: frameless, above other windows, on every desktop, shown
// without taking the activation and never taking the keyboard focus, so that the field the user
// dictates into keeps it. It reports the pointer entering and leaving it.
class DictationPanel : public QWidget
{
    Q_OBJECT
public:
    explicit DictationPanel(QWidget* parent = nullptr);

    // Puts the bar's content in; the panel sizes the content, not the other way round.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

signals:
    void hoverChanged(bool hovering);

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
};
