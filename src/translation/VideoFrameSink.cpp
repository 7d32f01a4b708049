#include "translation/VideoFrameSink.h"

#include <QMetaObject>
#include <QMutexLocker>

void VideoFrameSink::presentFrame(const QImage& frame)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_frame = frame;
    }
    QMetaObject::invokeMethod(this, &VideoFrameSink::frameChanged, Qt::QueuedConnection);
}

QImage VideoFrameSink::latestFrame() const
{
    const QMutexLocker lock(&m_mutex);
    return m_frame;
}

void VideoFrameSink::clear()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_frame = QImage();
    }
    emit frameChanged();
}
