/*
 * Resolves symbol names to SVG resources and paints them in a single colour. paint() converts the
 * logical size to device pixels and asks render() for a tinted pixmap, which comes from a cache or
 * is rasterised on first use. Names are checked in contains(), which path() relies on, so an
 * unknown name travels on as an empty path and ends as a null pixmap that paint() skips.
 */
#include "ui/kit/Symbols.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

// Kept outside the namespaces because Q_INIT_RESOURCE does not work inside one.
static void initSymbolResources()
{
    // The resource lives in a static library: nothing would link it in without this reference.
    Q_INIT_RESOURCE(symbols);
}

namespace Symbols {
namespace {

const QString prefix = QStringLiteral(":/symbols/");

void ensureResources()
{
    // A static local's initialiser runs once, so repeated calls cost only a check.
    static const bool done = [] {
        initSymbolResources();
        return true;
    }();
    Q_UNUSED(done);
}

// The pixel count is in device pixels, so the same symbol on screens of different scale gets
// separate entries.
struct Key
{
    QString name;
    int pixels;
    QRgb tint;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.pixels, key.tint);
}

QPixmap render(const QString& name, int pixels, const QColor& tint)
{
    static QHash<Key, QPixmap> cache;
    const Key key{name, pixels, tint.rgba()};
    if (const auto found = cache.constFind(key); found != cache.cend()) {
        return *found;
    }
    QSvgRenderer renderer(path(name));
    if (!renderer.isValid()) {
        return {};
    }
    QSizeF box = renderer.defaultSize();
    // Fits the longer side to pixels: a 24 by 12 icon at 28 becomes 28 by 14. A fractional side is
    // rounded up below so that its edge is not cut off.
    box.scale(pixels, pixels, Qt::KeepAspectRatio);
    QImage image(QSize(int(std::ceil(box.width())), int(std::ceil(box.height()))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is moved into the pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), box));
        // SourceIn keeps the drawn shape's coverage and replaces its colour with the tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace

QStringList names()
{
    ensureResources();
    QStringList result;
    for (const QString& file : QDir(prefix).entryList(QDir::Files, QDir::Name)) {
        // Drops the four characters of ".svg".
        result << file.chopped(4);
    }
    return result;
}

bool contains(const QString& name)
{
    ensureResources();
    // Symbol names are words joined by dots; anything else (a path, say) names no symbol.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    return plain.match(name).hasMatch() && QFile::exists(prefix + name + QStringLiteral(".svg"));
}

QString path(const QString& name)
{
    return contains(name) ? prefix + name + QStringLiteral(".svg") : QString();
}

void paint(QPainter& painter, const QRectF& box, const QString& name, qreal size, const QColor& tint)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A size of 14 at ratio 1.5 gives 21 device pixels. Dividing by the ratio below brings the
    // target back to 14 logical pixels.
    const int pixels = int(std::lround(size * ratio));
    if (pixels <= 0) {
        return;
    }
    QPixmap pixmap = render(name, pixels, tint);
    if (pixmap.isNull()) {
        return;
    }
    const QSizeF logical(pixmap.width() / ratio, pixmap.height() / ratio);
    const QRectF target(box.center() - QPointF(logical.width() / 2, logical.height() / 2), logical);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

} // namespace Symbols
