#pragma once

#include "ui/kit/Palette.h"

#include <QFont>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <array>

class QPainter;

// The left column of the permission walkthrough's mock settings window, drawn as a desktop settings
// program of no one desktop: its title, a search field and fifteen settings categories with coloured
// icon tiles, in groups, with "Privacy" (where such programs list what each application may use)
// selected. Static: drawn at the walkthrough's canvas
// size in the appearance given, whatever the walkthrough shows.
namespace WalkthroughSidebar {

struct Row
{
    // The English text, which is also the key of its translation.
    const char* label;
    QString symbol;
    QRgb tile;
    QRgb glyph;
    bool selected;
};

constexpr qreal width = 214;
constexpr int rowCount = 15;
// The widest a label is drawn at its full size.
constexpr qreal labelWidth = 147;
constexpr qreal smallestLabelScale = 0.8;

const std::array<Row, rowCount>& rows();
// The row's label in the user's language.
QString label(const Row& row);
// The rectangle of row `index` (0 to 14), its selection shape included, in a column of `height`
// whose top-left corner is the origin.
QRectF rowRect(int index, qreal height);

// A label fitted to one line of `available` width: drawn at `scale` of its font's size, down to 0.8,
// and cut at the end with an ellipsis when even that is too wide.
struct FittedLabel
{
    qreal scale = 1;
    QString text;
};
FittedLabel fitLabel(const QString& text, const QFont& font, qreal available);

// Draws the column into `column` (214 wide, the window's height less its padding).
void paint(QPainter& painter, const QRectF& column, Appearance appearance);

} // namespace WalkthroughSidebar
