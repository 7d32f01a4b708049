#pragma once

#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"
#include "ui/translation/CaptionText.h"
#include "ui/translation/CaptionView.h"

#include <QColor>
#include <QRectF>

#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;

// The current caption over the full-screen video: the original, its translation or both as white
// text on dark rounded plates near the bottom of the picture, in the overlay's font size and
// weight. Each text gets its own plate, as wide as the text. Clicks pass through to the video.
// Drawn from its inputs and its size alone; with no line it draws nothing.
class VideoCaptionOverlay : public CaptionView
{
    Q_OBJECT
public:
    static constexpr qreal sidePadding = 18;
    static constexpr qreal bottomPadding = 48;
    static constexpr qreal rowSpacing = 4;
    static constexpr qreal plateHorizontalPadding = 10;
    static constexpr qreal plateVerticalPadding = 4;
    static constexpr qreal plateRadius = 6;
    static constexpr qreal plateOpacity = 0.75;
    static constexpr qreal minimumScale = 0.5;

    VideoCaptionOverlay(std::optional<TranslationLine> line, TranslationDisplaySettings settings,
                        QWidget* parent = nullptr);

    // One row: its text and the plate it sits on.
    struct Row
    {
        CaptionText text;
        QRectF plate;
    };
    // The rows of `line` under `settings` in `rect`, the original above the translation.
    static std::vector<Row> layout(const std::optional<TranslationLine>& line,
                                   const TranslationDisplaySettings& settings, const QRectF& rect,
                                   const QPaintDevice& device);
    static void paint(QPainter& painter, const std::optional<TranslationLine>& line,
                      const TranslationDisplaySettings& settings, const QRectF& rect, const QPaintDevice& device);

protected:
    void paintEvent(QPaintEvent* event) override;
};
