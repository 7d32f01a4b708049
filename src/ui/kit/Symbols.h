#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstddef>

class QPainter;

// Marks a system symbol name in the code, as in "globe"_symbol, so that a test can find every name
// the code uses and check that each resolves to an icon.
inline QString operator""_symbol(const char* name, std::size_t length)
{
    return QString::fromLatin1(name, qsizetype(length));
}

// The system symbols: SVG icons named after the symbols they stand for, drawn in one colour.
namespace Symbols {

// Every symbol name that resolves.
QStringList names();
bool contains(const QString& name);
// The resource path of the icon; empty for an unknown name.
QString path(const QString& name);
// Draws the icon, `size` logical pixels on its longer side, centred in `box`, tinted with `tint`
// (its alpha included). Unknown names draw nothing. Rendered icons are cached per name, size and
// colour, so painting a frame allocates nothing.
void paint(QPainter& painter, const QRectF& box, const QString& name, qreal size, const QColor& tint);

} // namespace Symbols
