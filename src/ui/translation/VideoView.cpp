/*
 * Shows the newest frame of a shared sink and tells that sink whether the picture can be seen. A
 * frame signal only schedules a repaint, and `paintEvent` then pulls whatever frame is latest.
 * Show, hide, resize, parent and window state events all lead to `updateSurface`, which works out
 * the visibility afresh.
 */
#include "ui/translation/VideoView.h"

#include "translation/VideoFrameSink.h"

#include <QEvent>
#include <QPainter>

VideoView::VideoView(std::shared_ptr<VideoFrameSink> sink, QWidget* parent) : QWidget(parent), m_sink(std::move(sink))
{
    setObjectName(QStringLiteral("videoView"));
    // Qt no longer clears the background, so `paintEvent` has to cover the whole widget, which its
    // black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink.get(), &VideoFrameSink::frameChanged, this, qOverload<>(&QWidget::update));
}

VideoView::~VideoView()
{
    // The sink is shared and may outlive this view.
    m_sink->setSurfaceVisible(false);
}

void VideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = m_sink->latestFrame();
    if (frame.isNull()) {
        return;
    }
    // A 1920 by 1080 frame in an 800 by 600 widget becomes 800 by 450, with 75 black pixels above
    // and below.
    const QSize fitted = frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}

void VideoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateSurface();
}

void VideoView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateSurface();
}

void VideoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateSurface();
}

bool VideoView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::WindowStateChange) {
        updateSurface();
    }
    return handled;
}

void VideoView::updateSurface()
{
    const QWidget* top = window();
    m_sink->setSurfaceVisible(isVisible() && top && top->isVisible() && width() > 1 && height() > 1);
}
