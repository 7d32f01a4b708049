/*
 * Each placement derives one rectangle from the size and the aspect ratio, gives it to the video
 * and to the corner layer, and leaves the rest to the caption; painting fills the same rectangle
 * black beneath them. A resize, a new ratio and a changed video all go through place(), so the
 * children cannot drift apart. The corner layer is a plain child widget whose paint events are
 * caught here by an event filter. It has to lie above the video, an order that setVideo() restores
 * after a swap.
 */
#include "ui/translation/MiniPlayerLayout.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

MiniPlayerLayout::MiniPlayerLayout(double aspectRatio, QWidget* video, QWidget* caption, QWidget* parent)
    : QWidget(parent), m_aspectRatio(aspectRatio), m_caption(caption), m_corners(new QWidget(this))
{
    setObjectName(QStringLiteral("mini-player-layout"));
    m_corners->setObjectName(QStringLiteral("mini-player-corners"));
    m_corners->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_corners->installEventFilter(this);
    if (m_caption) {
        m_caption->setParent(this);
        m_caption->show();
    }
    setVideo(video);
}

double MiniPlayerLayout::videoHeight(double width, double height, double aspectRatio)
{
    // std::max(NaN, 0.1) is NaN: a ratio that is no number must not make every height one.
    const double divisor = aspectRatio >= smallestRatio ? aspectRatio : smallestRatio;
    // At 320 by 400 and a ratio of 1.6 the width asks for 200, under the cap of 272; at a ratio of
    // 0.8 it asks for 400 and gets 272.
    return std::max(0.0, std::min(width / divisor, height * heightShare));
}

void MiniPlayerLayout::setAspectRatio(double aspectRatio)
{
    m_aspectRatio = aspectRatio;
    place();
}

void MiniPlayerLayout::setVideo(QWidget* video)
{
    // Without this check, setting the current video again would delete the very widget that is
    // then stored.
    if (video == m_video) {
        return;
    }
    delete m_video;
    m_video = video;
    if (m_video) {
        // Setting a parent hides a widget, hence the show() that follows.
        m_video->setParent(this);
        m_video->show();
    }
    // A newly added child is stacked on top of its siblings and would cover the corners.
    m_corners->raise();
    place();
}

QRect MiniPlayerLayout::videoRect() const
{
    const int videoHeight = int(std::lround(MiniPlayerLayout::videoHeight(width(), height(), m_aspectRatio)));
    return QRect(0, 0, width(), std::min(videoHeight, height()));
}

void MiniPlayerLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MiniPlayerLayout::place()
{
    const QRect video = videoRect();
    if (m_video) {
        m_video->setGeometry(video);
    }
    m_corners->setGeometry(video);
    if (m_caption) {
        m_caption->setGeometry(0, video.height(), width(), std::max(0, height() - video.height()));
    }
    update();
}

void MiniPlayerLayout::paintEvent(QPaintEvent*)
{
    // The video area stays black where the video draws nothing, or when there is none.
    QPainter painter(this);
    painter.fillRect(videoRect(), Qt::black);
}

bool MiniPlayerLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_corners && event->type() == QEvent::Paint) {
        paintCorners();
        // Answering true ends the event here, so the layer's own paint handler does not run.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MiniPlayerLayout::paintCorners()
{
    // A mask would cut the video with jagged edges: paint what lies outside the rounded shape
    // instead, antialiased, over the video's square corners.
    const QRectF area(m_corners->rect());
    if (area.isEmpty()) {
        return;
    }
    QPainterPath corners;
    // With this rule the area inside both shapes counts as outside, which leaves just the four
    // corner pieces to fill.
    corners.setFillRule(Qt::OddEvenFill);
    corners.addRect(area);
    corners.addRoundedRect(area, cornerRadius, cornerRadius);
    QPainter painter(m_corners);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(corners, palette().color(QPalette::Window));
}
