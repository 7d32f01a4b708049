#pragma once

#include "platform/MediaEngine.h"

#include <QImage>
#include <QMutex>
#include <QObject>

// The drawing surface of the media player's engines: keeps the latest decoded frame for the view
// that paints it, and knows whether such a view is on screen. Frames arrive on the engine's video
// thread; everything else happens on the UI thread.
class VideoFrameSink final : public QObject, public MediaVideoSurface
{
    Q_OBJECT

public:
    using QObject::QObject;

    void presentFrame(const QImage& frame) override;

    // The latest frame; a null image before the first one and after clear().
    QImage latestFrame() const;
    void clear();

    // Told by the view that paints the frames: it is in a visible window and larger than 1 by 1.
    void setSurfaceVisible(bool visible) { m_surfaceVisible = visible; }
    bool isSurfaceVisible() const { return m_surfaceVisible; }

signals:
    // A new frame is there; queued to the sink's thread.
    void frameChanged();

private:
    mutable QMutex m_mutex;
    QImage m_frame;
    bool m_surfaceVisible = false;
};
