/*
 * Shows the label of one shortcut centred in a bordered card sized to fit it. Both setters return
 * early when nothing changes and otherwise store the value and repaint. Measuring and painting
 * both take their font from labelFont, which keeps the computed size true to what is drawn.
 */
#include "ui/dictation/ShortcutKeyCard.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ShortcutLabels.h"

#include <QPainter>

#include <cmath>

namespace {

// "Fn" alone is short: it is drawn larger than the chords.
QFont labelFont(ShortcutChoice choice)
{
    return KitPainting::font(choice == ShortcutChoice::fn ? ShortcutKeyCard::fnPixels : ShortcutKeyCard::labelPixels,
                             QFont::Medium);
}

} // namespace

ShortcutKeyCard::ShortcutKeyCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("journey-key-card"));
    setAccessibleName(ShortcutLabels::label(m_choice));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

void ShortcutKeyCard::setChoice(ShortcutChoice choice)
{
    if (m_choice == choice) {
        return;
    }
    m_choice = choice;
    setAccessibleName(ShortcutLabels::label(choice));
    // The size policy is fixed and the hint depends on the label, so without this the layout would
    // keep the card at the old label's size.
    updateGeometry();
    update();
}

void ShortcutKeyCard::setDetected(bool detected)
{
    if (m_detected == detected) {
        return;
    }
    m_detected = detected;
    // Only the border's colour depends on this, not its width, so no new layout is needed.
    update();
}

QColor ShortcutKeyCard::borderColor() const
{
    const Appearance a = appearanceOf(this);
    return m_detected ? Palette::accent(a) : Palette::hairline(a);
}

QSize ShortcutKeyCard::contentSize() const
{
    const QFontMetricsF metrics(labelFont(m_choice));
    return {int(std::ceil(metrics.horizontalAdvance(ShortcutLabels::label(m_choice)))),
            int(std::ceil(metrics.height()))};
}

QSize ShortcutKeyCard::sizeHint() const
{
    // A label of 180 by 50 px gives a card of 248 by 118.
    return contentSize() + QSize(2 * margin, 2 * margin);
}

void ShortcutKeyCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance a = appearanceOf(this);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, Palette::surface(a));
    KitPainting::strokeInside(painter, shape, cornerRadius, borderWidth, borderColor());

    const QSize content = contentSize();
    // Divided as real numbers, so an odd remainder stays centred: a 249 px card with a 180 px
    // label starts it at 34.5.
    const QRectF box(QPointF((width() - content.width()) / 2.0, (height() - content.height()) / 2.0), content);
    painter.setPen(Palette::primary(a));
    painter.setFont(labelFont(m_choice));
    // One pixel more on either side gives the text some slack against its measured width, and the
    // centre stays where it was.
    painter.drawText(box.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextSingleLine, ShortcutLabels::label(m_choice));
}
