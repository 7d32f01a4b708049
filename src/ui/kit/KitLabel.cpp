#include "ui/kit/KitLabel.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

KitLabel::KitLabel(const QString& text, qreal pixels, QFont::Weight weight, Ink ink, QWidget* parent)
    : QLabel(parent), m_ink(ink)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(KitPainting::font(pixels, weight));
    KitPainting::followEnvironment(this);
}

void KitLabel::setInk(Ink ink)
{
    m_ink = ink;
    update();
}

void KitLabel::paintEvent(QPaintEvent* event)
{
    const Appearance appearance = appearanceOf(this);
    const QColor color = m_ink == Ink::accent      ? Palette::accent(appearance)
                         : m_ink == Ink::secondary ? Palette::secondary(appearance)
                         : m_ink == Ink::journey   ? Palette::color(Palette::Entry::journeyInk, appearance)
                                                   : Palette::primary(appearance);
    if (palette().color(QPalette::WindowText) != color) {
        // Set once per change of colour; the repaint it asks for finds the colour in place.
        QPalette inked = palette();
        inked.setColor(QPalette::WindowText, color);
        inked.setColor(QPalette::Text, color);
        setPalette(inked);
    }
    QLabel::paintEvent(event);
}
