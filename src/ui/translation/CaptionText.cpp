/*
 * Fits a caption to a width and paints it centred. The constructor does all the measuring: it
 * unifies the line breaks, wraps the text at ever smaller sizes, cuts what still does not fit,
 * then lays out each resulting line by itself to record its width and height. draw() repeats that
 * single-line layout with the same font, device, direction and width, so the recorded numbers
 * match what is painted. The device is kept as a pointer and must outlive the last draw().
 */
#include "ui/translation/CaptionText.h"

#include "ui/kit/KitPainting.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr QChar ellipsis(0x2026);

// Lines run in the paragraph's direction and start at the left of their box; the caller centres
// each by its width.
QTextOption textOption(Qt::LayoutDirection direction, QTextOption::WrapMode mode)
{
    // Without AlignAbsolute Qt mirrors AlignLeft for right-to-left text; the line would then sit
    // at the right of its width and the caller's centring offset would push it further.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(mode);
    option.setTextDirection(direction);
    return option;
}

qreal pointsFor(qreal pixels, const QPaintDevice& device)
{
    // A font size must be positive; sizes come from settings, so anything else draws at 1 px.
    const qreal positive = pixels >= 1 ? pixels : 1;
    // A point is 1/72 inch: 24 px at 96 dpi become 24 * 72 / 96 = 18 pt.
    return positive * 72.0 / device.logicalDpiY();
}

// Lays out `text` as one line that never wraps and hands the line to `use`.
template <typename Use>
void singleLine(const QString& text, const QFont& font, const QPaintDevice* device, Qt::LayoutDirection direction,
                qreal width, Use use)
{
    QTextLayout layout(text, font, device);
    layout.setTextOption(textOption(direction, QTextOption::NoWrap));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    // The line refers to the layout, which ends with this function, so `use` must not keep either.
    use(layout, line);
}

} // namespace

CaptionText::CaptionText(const QString& text, const QFont& font, qreal minimumScale, qreal width,
                         const QPaintDevice& device)
    : m_device(&device), m_text(text), m_width(width), m_font(font)
{
    // Plain text: its breaks are line breaks, as the layout knows them.
    m_text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    // Runs after the "\r\n" replacement; the other way round each pair would leave a stray '\r' in
    // the text.
    m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The negated test also catches a width that is NaN. There are then no lines, and draw()
    // paints nothing.
    if (m_text.isEmpty() || !(width > 0)) {
        return;
    }
    m_direction = m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;

    const qreal full = pixelsOf(font, device);
    const qreal floor = full * minimumScale;
    QList<Span> spans;
    // Each pass wraps the whole text again one step smaller. With full = 20 and minimumScale =
    // 0.91 the floor is 18.2 and the sizes tried are 20, 19.5, 19, 18.5 and 18.2; std::max makes
    // the last step land on the floor, where the loop ends whether the text fits or not.
    for (qreal pixels = full;; pixels = std::max(pixels - shrinkStep, floor)) {
        m_font.setPointSizeF(pointsFor(pixels, device));
        spans = wrap(m_font);
        if (spans.size() <= maximumLines || !(pixels > floor)) {
            break;
        }
    }

    const bool elided = spans.size() > maximumLines;
    for (qsizetype i = 0; i < std::min<qsizetype>(spans.size(), maximumLines); ++i) {
        m_lines.append(lineText(spans[i]));
    }
    if (elided) {
        // The last shown line carries the rest of the text, cut where it meets the width.
        const QString rest = m_text.mid(spans[maximumLines - 1].start);
        // A hard break ends the last line early, so the cut must be marked even if that line fits:
        // "one", "two", "three" on separate lines give "two…" as the second. Without a break,
        // elidedText() adds the mark itself.
        const qsizetype hardBreak = rest.indexOf(QChar::LineSeparator);
        const QString last = hardBreak >= 0 ? rest.left(hardBreak) + ellipsis : rest;
        m_lines.last() = QFontMetricsF(m_font, m_device).elidedText(last, Qt::ElideRight, width);
    }

    for (const QString& line : std::as_const(m_lines)) {
        singleLine(line, m_font, m_device, m_direction, m_width, [this](QTextLayout&, QTextLine& laidOut) {
            // The natural width is what the text really takes up, not the width it was laid out
            // in; draw() needs it for centring. Widths and heights are appended in step with
            // m_lines and share its indexes.
            m_lineWidths.append(laidOut.naturalTextWidth());
            m_lineHeights.append(laidOut.height());
            m_size.setWidth(std::max(m_size.width(), laidOut.naturalTextWidth()));
            m_size.setHeight(m_size.height() + laidOut.height());
        });
    }
}

CaptionText::Shown CaptionText::shownTexts(const std::optional<TranslationLine>& line,
                                           TranslationDisplaySettings::Content content)
{
    if (!line) {
        return {};
    }
    using Content = TranslationDisplaySettings::Content;
    // Each text is dropped only by the choice that names the other one, so any further value of
    // `content` shows both.
    return {content != Content::translation ? line->original : QString(),
            content != Content::original ? line->translated : QString()};
}

QStringList CaptionText::Shown::texts() const
{
    QStringList texts;
    for (const QString& text : {original, translated}) {
        if (!text.isEmpty()) {
            texts.append(text);
        }
    }
    return texts;
}

QFont CaptionText::systemFont(qreal pixels, QFont::Weight weight, const QPaintDevice& device)
{
    QFont font = KitPainting::font(pixels, weight);
    font.setPointSizeF(pointsFor(pixels, device));
    return font;
}

qreal CaptionText::pixelsOf(const QFont& font, const QPaintDevice& device)
{
    // pointSizeF() is -1 for a font whose size was set in pixels; such a font already holds the
    // answer. Otherwise this reverses pointsFor(): 18 pt at 96 dpi are 24 px.
    if (font.pointSizeF() > 0) {
        return font.pointSizeF() * device.logicalDpiY() / 72.0;
    }
    return font.pixelSize();
}

QList<CaptionText::Span> CaptionText::wrap(const QFont& font) const
{
    QTextLayout layout(m_text, font, m_device);
    layout.setTextOption(textOption(m_direction, QTextOption::WrapAtWordBoundaryOrAnywhere));
    QList<Span> spans;
    layout.beginLayout();
    // The `<=` allows one line beyond the maximum, which is how the constructor learns that the
    // text overflows without laying out all of it.
    while (spans.size() <= maximumLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The width decides where the line ends, so it must be set before the start and length are
        // read.
        line.setLineWidth(m_width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return spans;
}

QString CaptionText::lineText(Span span) const
{
    QString line = m_text.mid(span.start, span.length);
    // The line separator counts as a space too, so a hard break is removed along with the blanks;
    // a line of nothing else becomes empty but keeps its place.
    while (!line.isEmpty() && line.back().isSpace()) {
        line.chop(1);
    }
    return line;
}

void CaptionText::draw(QPainter& painter, const QRectF& box, const QColor& color) const
{
    painter.save();
    painter.setPen(color);
    qreal top = box.top();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QPointF origin(box.left() + (box.width() - m_lineWidths[i]) / 2, top);
        singleLine(m_lines[i], m_font, m_device, m_direction, m_width,
                   [&painter, origin](QTextLayout& layout, QTextLine&) { layout.draw(&painter, origin); });
        top += m_lineHeights[i];
    }
    painter.restore();
}
