#pragma once

#include "dictation/DictationPhase.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where the floating panels go: pure functions of the screens, the pointer and the panels' state, so
// that every rule of their sizes and places is checked without a window system. Rectangles are in
// Qt's global coordinates (y grows downwards); "above the bottom" means above the available area's
// lower edge.
namespace PanelGeometry {

// The dictation bar: 56 x 20 collapsed, else 44 high and as wide as the phase asks.
QSize barSize(DictationPhase phase, bool collapsed);
// The bar's frame: centred on `available` (the screen's area without panels and docks), 22 px above
// its bottom.
QRect barFrame(const QRect& available, QSize size);
inline constexpr int barBottomGap = 22;
// The bar glides to a new frame this long, unless reduce motion is on or it was hidden.
inline constexpr int barAnimationMilliseconds = 180;

// The two layouts of the subtitle panel.
enum class SubtitleLayout
{
    subtitles,
    miniPlayer,
};
QString title(SubtitleLayout layout);
QSize minimumSize(SubtitleLayout layout);
// The settings key its frame is kept under between runs.
QString frameKey(SubtitleLayout layout);
// The default frame on a screen whose available area is `available` (none: a 1200 x 800 area at the
// origin): 560 wide, or the area's width minus 40 when that is less; 300 (subtitles) or 460 (mini
// player) high; centred, 70 px above the bottom.
QRect defaultSubtitleFrame(SubtitleLayout layout, std::optional<QRect> available);

// The screen area a subtitle panel at `frame` is kept inside: while the user drags, the first area
// that holds the pointer; otherwise (or when none holds it) the one that shares the most with the
// frame, the earlier winning ties, the first when none overlaps. None without screens.
std::optional<QRect> subtitleArea(const QList<QRect>& areas, const QRect& frame, QPoint pointer, bool dragging);
// `frame` shrunk to fit `area` and moved inside it.
QRect keptInside(const QRect& frame, const QRect& area);

// A saved frame in the settings' text form ("x y width height"), and back; none for anything else.
QString frameText(const QRect& frame);
std::optional<QRect> frameFromText(const QString& text);

} // namespace PanelGeometry
