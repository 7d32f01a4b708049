/*
 * Paints the current caption, or a placeholder when there is no text to show, as one or two texts
 * stacked in the middle of a rectangle. layout() picks fonts and colours, fits each text through
 * CaptionText and returns positioned blocks; paint() draws them in order. Both work from their
 * arguments, and paintEvent() supplies the view's own line, settings and size.
 */
#include "ui/translation/MediaCurrentCaption.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>

#include <algorithm>

MediaCurrentCaption::MediaCurrentCaption(std::optional<TranslationLine> line, TranslationDisplaySettings settings,
                                         bool floating, QWidget* parent)
    : CaptionView(std::move(line), settings, parent), m_floating(floating)
{
    setObjectName(QStringLiteral("media-current-caption"));
    KitPainting::followEnvironment(this);
    // Called here rather than in the base constructor so that the name comes from this class's
    // accessibleText(), placeholder included.
    changed();
}

QString MediaCurrentCaption::placeholderText()
{
    return tr("Your subtitles will appear here.");
}

qreal MediaCurrentCaption::captionFontSize(qreal height, qreal chosen)
{
    // The height sets the size, with a lower limit, but the chosen size has the last word: where
    // the height would allow 30, a chosen 24 stays 24, and a choice below smallestFittedSize is
    // kept as well. CaptionText may still shrink the result if the text needs too many lines.
    return std::min(std::max((height - fixedHeight) / heightPerPoint, smallestFittedSize), chosen);
}

std::vector<MediaCurrentCaption::Block> MediaCurrentCaption::layout(const std::optional<TranslationLine>& line,
                                                                    const TranslationDisplaySettings& settings,
                                                                    bool floating, const QRectF& rect,
                                                                    Appearance appearance, const QPaintDevice& device)
{
    const QRectF content = rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // No room, or a size that is no number: nothing to draw.
    if (!(rect.width() > 0 && rect.height() > 0 && content.width() > 0)) {
        return {};
    }
    const qreal width = content.width();

    struct Text
    {
        CaptionText text;
        QColor color;
    };
    std::vector<Text> texts;
    const auto [original, translated] = CaptionText::shownTexts(line, settings.content);
    if (original.isEmpty() && translated.isEmpty()) {
        const QFont callout = CaptionText::systemFont(placeholderPixels, QFont::Normal, device);
        texts.push_back(
            {CaptionText(placeholderText(), callout, minimumScale, width, device), Palette::secondary(appearance)});
    } else {
        // The floating window has its own size and weight settings, separate from those of the
        // docked caption.
        const qreal chosen = floating ? settings.overlayFontSize : settings.fontSize;
        const bool bold = floating ? settings.overlayBold : settings.bold;
        const QFont font =
            CaptionText::systemFont(captionFontSize(rect.height(), chosen), bold ? QFont::Bold : QFont::Normal, device);
        if (!original.isEmpty()) {
            // Beside a translation the original steps back.
            texts.push_back({CaptionText(original, font, minimumScale, width, device),
                             translated.isEmpty() ? Palette::primary(appearance) : Palette::secondary(appearance)});
        }
        if (!translated.isEmpty()) {
            texts.push_back({CaptionText(translated, font, minimumScale, width, device), Palette::primary(appearance)});
        }
    }

    // There is at least one text by now, the placeholder if nothing else, so the unsigned size() -
    // 1 cannot wrap round. Two texts have one gap.
    qreal stackHeight = spacing * qreal(texts.size() - 1);
    for (const Text& text : texts) {
        stackHeight += text.text.size().height();
    }
    // With the content at 10, 100 high, and a stack of 60, the first text starts at 10 + 20 = 30.
    // A stack taller than the content starts above it and overflows evenly at both ends.
    qreal top = content.top() + (content.height() - stackHeight) / 2;
    std::vector<Block> blocks;
    for (Text& text : texts) {
        // Read before the text is moved into its block, since `top` still needs it afterwards.
        const qreal height = text.text.size().height();
        blocks.push_back({std::move(text.text), QRectF(content.left(), top, width, height), text.color});
        top += height + spacing;
    }
    return blocks;
}

void MediaCurrentCaption::paint(QPainter& painter, const std::optional<TranslationLine>& line,
                                const TranslationDisplaySettings& settings, bool floating, const QRectF& rect,
                                Appearance appearance, const QPaintDevice& device)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Block& block : layout(line, settings, floating, rect, appearance, device)) {
        // Each block's text points to the device it was measured for, so blocks must be drawn
        // while that device exists.
        block.text.draw(painter, block.box, block.color);
    }
    painter.restore();
}

void MediaCurrentCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget is passed as the device as well, so fonts are sized for the resolution they are
    // painted at.
    paint(painter, line(), settings(), m_floating, QRectF(rect()), appearanceOf(this), *this);
}

QString MediaCurrentCaption::accessibleText() const
{
    // The joined text is empty exactly when layout() falls back to the placeholder, so what is
    // read out matches what is painted.
    const QString shown = CaptionView::accessibleText();
    return shown.isEmpty() ? placeholderText() : shown;
}
