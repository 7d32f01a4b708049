#include "support/LogCapture.h"

#include <atomic>

namespace {

std::atomic<LogCapture*> active{nullptr};

} // namespace

LogCapture::LogCapture()
{
    active.store(this);
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    active.store(nullptr);
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogCapture* capture = active.load();
    if (!capture) {
        return;
    }
    const QMutexLocker locker(&capture->m_mutex);
    capture->m_entries.append({type, QString::fromUtf8(context.category ? context.category : ""), message});
}

QList<LogCapture::Entry> LogCapture::entries() const
{
    const QMutexLocker locker(&m_mutex);
    return m_entries;
}

QStringList LogCapture::messages(const QString& category) const
{
    const QMutexLocker locker(&m_mutex);
    QStringList result;
    for (const auto& entry : m_entries) {
        if (entry.category == category) {
            result.append(entry.message);
        }
    }
    return result;
}

void LogCapture::clear()
{
    const QMutexLocker locker(&m_mutex);
    m_entries.clear();
}
