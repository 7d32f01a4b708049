/*
 * Draws one of five small shapes, chosen at construction by a kind that the shown code does not
 * change afterwards. The kinds with a size of their own take it from sizeHint(), which
 * setCompact() turns into a fixed size; the two film layers fill whatever rectangle their owner
 * gives them. Painting reads the appearance anew each time.
 */
#include "ui/onboarding/DemoDecoration.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QPainter>
#include <QPainterPath>

#include <iterator>

DemoDecoration::DemoDecoration(Kind kind, bool compact, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_compact(compact)
{
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must follow the setting of m_kind, which decides whether the widget gets a fixed size here.
    setCompact(compact);
    KitPainting::followEnvironment(this);
}

void DemoDecoration::setCompact(bool compact)
{
    m_compact = compact;
    switch (m_kind) {
    case Kind::windowDots:
    case Kind::levelBars:
    case Kind::stopButton:
        setFixedSize(sizeHint());
        break;
    // These keep no size of their own: fixing them to the hint of 0 × 0 would make them vanish.
    case Kind::filmCover:
    case Kind::screenCorners:
        break;
    }
    update();
}

QSize DemoDecoration::sizeHint() const
{
    switch (m_kind) {
    case Kind::windowDots:
        // Three dots and the two gaps between them: 3 × 8 + 2 × 6 = 36 wide.
        return {3 * dotEdge + 2 * dotSpacing, dotEdge};
    case Kind::levelBars: {
        const int count = int(std::size(barHeights));
        // Follows the length of barHeights: seven bars give 7 × 4 + 6 × 5 = 58, with no gap after
        // the last.
        return {count * barWidth + (count - 1) * barSpacing, levelBarsHeight(m_compact)};
    }
    case Kind::stopButton:
        return {stopEdge(m_compact), stopEdge(m_compact)};
    case Kind::filmCover:
    case Kind::screenCorners:
        break;
    }
    return {0, 0};
}

void DemoDecoration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF area = rect();
    switch (m_kind) {
    case Kind::windowDots: {
        qreal x = 0;
        const qreal y = (area.height() - dotEdge) / 2;
        painter.setBrush(Palette::primary(appearanceOf(this), windowDotAlpha));
        for (int dot = 0; dot < 3; ++dot) {
            painter.drawEllipse(QRectF(x, y, dotEdge, dotEdge));
            x += dotEdge + dotSpacing;
        }
        return;
    }
    case Kind::levelBars: {
        painter.setBrush(Palette::withAlpha(OnboardingPalette::blue(), 0.7));
        qreal x = 0;
        for (const int height : barHeights) {
            // Centres each bar on the row's middle: in a row 40 high, the bar of 12 starts at y =
            // 14.
            const QRectF bar(x, (area.height() - height) / 2, barWidth, height);
            painter.drawRoundedRect(bar, barWidth / 2.0, barWidth / 2.0);
            x += barWidth + barSpacing;
        }
        return;
    }
    case Kind::stopButton: {
        const qreal edge = stopEdge(m_compact);
        const QRectF circle(area.center() - QPointF(edge / 2, edge / 2), QSizeF(edge, edge));
        painter.setBrush(Palette::red(appearanceOf(this)));
        painter.drawEllipse(circle);
        Symbols::paint(painter, circle, "stop.fill"_symbol, 14, Qt::white);
        return;
    }
    case Kind::filmCover:
        painter.fillRect(area, Palette::withAlpha(Qt::black, 0.15));
        return;
    case Kind::screenCorners: {
        QPainterPath outside;
        outside.addRect(area);
        QPainterPath screen;
        screen.addRoundedRect(area, screenRadius, screenRadius);
        // Subtracting the rounded shape leaves just the four corner pieces to fill, so the picture
        // beneath stays uncovered. The fill has to match the card behind, or the corners would
        // show.
        painter.fillPath(outside.subtracted(screen), OnboardingPalette::surface(appearanceOf(this)));
        return;
    }
    }
}
