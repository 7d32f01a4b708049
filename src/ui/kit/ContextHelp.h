#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

class SymbolButton;

// An info button (28 × 28, "info.circle" at 15 px) that toggles a popover showing a text at 14 px
// in a frame 320 px wide, padded 18.
class ContextHelp : public QWidget
{
    Q_OBJECT
public:
    explicit ContextHelp(const QString& text, QWidget* parent = nullptr);

private:
    bool isShowing() const { return m_popover && m_popover->isVisible(); }
    void toggle();

    QString m_text;
    SymbolButton* m_button;
    QPointer<QFrame> m_popover;
};
