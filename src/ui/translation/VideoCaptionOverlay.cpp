/*
 * Draws a caption as white text on rounded, partly transparent black plates above a video.
 * `layout` turns the line, the settings and a rectangle into rows measured for the paint device,
 * `paint` draws those rows, and `paintEvent` feeds it the widget's current state. Both helpers are
 * static and take all their input as arguments, so the same picture can be drawn on another
 * painter without a widget.
 */
#include "ui/translation/VideoCaptionOverlay.h"

#include "ui/kit/KitPainting.h"

#include <QPainter>

VideoCaptionOverlay::VideoCaptionOverlay(std::optional<TranslationLine> line, TranslationDisplaySettings settings,
                                         QWidget* parent)
    : CaptionView(std::move(line), settings, parent)
{
    setObjectName(QStringLiteral("video-caption-overlay"));
    // The video below takes the clicks, and shows through wherever no plate is drawn.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    changed();
}

std::vector<VideoCaptionOverlay::Row> VideoCaptionOverlay::layout(const std::optional<TranslationLine>& line,
                                                                  const TranslationDisplaySettings& settings,
                                                                  const QRectF& rect, const QPaintDevice& device)
{
    const QRectF area = rect.adjusted(sidePadding, 0, -sidePadding, -bottomPadding);
    // A rect 400 wide leaves an area of 364 between the side paddings and 344 for the text inside
    // its plate.
    const qreal textWidth = area.width() - 2 * plateHorizontalPadding;
    // No room, or a size that is no number: nothing to draw.
    if (!(rect.width() > 0 && rect.height() > 0 && textWidth > 0)) {
        return {};
    }
    const QFont font =
        CaptionText::systemFont(settings.overlayFontSize, settings.overlayBold ? QFont::Bold : QFont::Normal, device);
    std::vector<Row> rows;
    for (const QString& text : CaptionText::shownTexts(line, settings.content).texts()) {
        // The plates stay empty at first: a row's place depends on the heights of the rows below
        // it, so all texts are measured before one is placed.
        rows.push_back({CaptionText(text, font, minimumScale, textWidth, device), QRectF()});
    }

    // From the bottom of the area up, each plate centred across it.
    qreal bottom = area.bottom();
    // In a rect from 0 to 600 the area ends at 552. A last text 20 high gets a plate 28 high, from
    // 524 to 552, and the plate above it ends at 520.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const QSizeF plate = row->text.size() + QSizeF(2 * plateHorizontalPadding, 2 * plateVerticalPadding);
        row->plate =
            QRectF(area.center().x() - plate.width() / 2, bottom - plate.height(), plate.width(), plate.height());
        bottom -= plate.height() + rowSpacing;
    }
    return rows;
}

void VideoCaptionOverlay::paint(QPainter& painter, const std::optional<TranslationLine>& line,
                                const TranslationDisplaySettings& settings, const QRectF& rect,
                                const QPaintDevice& device)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor plateColor(Qt::black);
    plateColor.setAlphaF(plateOpacity);
    for (const Row& row : layout(line, settings, rect, device)) {
        KitPainting::fillRounded(painter, row.plate, plateRadius, plateColor);
        // Taking off the vertical padding gives back the text's own height; the horizontal padding
        // stays in the rectangle.
        row.text.draw(painter, row.plate.adjusted(0, plateVerticalPadding, 0, -plateVerticalPadding), Qt::white);
    }
    painter.restore();
}

void VideoCaptionOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, line(), settings(), QRectF(rect()), *this);
}
