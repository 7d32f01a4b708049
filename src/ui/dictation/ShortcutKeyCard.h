#pragma once

#include "dictation/ShortcutChoice.h"

#include <QWidget>

// The large key card of the guide's shortcut step: the chosen shortcut's keys ("Ctrl+Alt", "Fn",
// "Right Alt") on a rounded surface whose 2 px border turns accent once the shortcut was detected.
// Its shadow is the holder's to draw, below the card's own rectangle.
class ShortcutKeyCard : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutKeyCard(QWidget* parent = nullptr);

    void setChoice(ShortcutChoice choice);
    void setDetected(bool detected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int margin = 34;
    static constexpr int spacing = 14;
    static constexpr qreal cornerRadius = 24;
    static constexpr qreal borderWidth = 2;
    static constexpr qreal labelPixels = 42;
    static constexpr qreal fnPixels = 50;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize contentSize() const;
    // The border as drawn now.
    QColor borderColor() const;

    ShortcutChoice m_choice = ShortcutChoice::controlOption;
    bool m_detected = false;
};
