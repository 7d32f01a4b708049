#pragma once

#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"
#include "ui/kit/Palette.h"
#include "ui/translation/CaptionText.h"
#include "ui/translation/CaptionView.h"

#include <QColor>
#include <QRectF>

#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;

// The caption of the current moment of a media translation: the line's original, its translation or
// both, centred and sized to the space the view is given, or a placeholder while there is nothing to
// show. The media workspace shows it with the pane's font settings; the mini player of the floating
// subtitles (`floating`) with the overlay's. Drawn from its inputs and its size alone.
class MediaCurrentCaption : public CaptionView
{
    Q_OBJECT
public:
    static constexpr qreal horizontalPadding = 16;
    static constexpr qreal verticalPadding = 12;
    static constexpr qreal spacing = 6;
    static constexpr qreal minimumScale = 0.75;
    // The size a height allows is (height - 30) / 4.8: the padding and the spacing take 30, and four
    // lines, two of each text, take 4.8 times the font size.
    static constexpr qreal heightPerPoint = 4.8;
    static constexpr qreal fixedHeight = 30;
    static constexpr qreal smallestFittedSize = 12;
    // The callout font of the placeholder.
    static constexpr qreal placeholderPixels = 12;

    MediaCurrentCaption(std::optional<TranslationLine> line, TranslationDisplaySettings settings, bool floating,
                        QWidget* parent = nullptr);

    static QString placeholderText();
    // The caption's font size in a view `height` high with `chosen` as the settings' size: the size
    // the height allows, never under 12, and never over the chosen size.
    static qreal captionFontSize(qreal height, qreal chosen);

    // One text as placed in the view.
    struct Block
    {
        CaptionText text;
        QRectF box;
        QColor color;
    };
    // The texts of `line` under `settings` placed in `rect`, top to bottom, in `appearance`'s
    // colours; the placeholder alone when there is nothing to show; none when `rect` has no room.
    static std::vector<Block> layout(const std::optional<TranslationLine>& line,
                                     const TranslationDisplaySettings& settings, bool floating, const QRectF& rect,
                                     Appearance appearance, const QPaintDevice& device);
    static void paint(QPainter& painter, const std::optional<TranslationLine>& line,
                      const TranslationDisplaySettings& settings, bool floating, const QRectF& rect,
                      Appearance appearance, const QPaintDevice& device);

protected:
    void paintEvent(QPaintEvent* event) override;
    QString accessibleText() const override;

private:
    bool m_floating;
};
