#include "translation/TranslationHistoryStore.h"

#include "core/AtomicFile.h"
#include "core/Background.h"
#include "core/FileSystemError.h"
#include "core/PrivateFolders.h"
#include "translation/TranslationHistory.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

#include <cerrno>

// The revision last written to each file, by local path. Only the store's thread touches it, one call
// at a time; the pool's queue orders those calls.
struct TranslationHistoryStore::Revisions
{
    QHash<QString, qint64> written;
};

namespace {

QString localPath(const QUrl& url)
{
    if (!url.isLocalFile()) {
        throw FileSystemError(QStringLiteral("use history file"), url.toString(), EINVAL);
    }
    return url.toLocalFile();
}

TranslationHistoryStore::Reading readFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {.records = {}, .unreadable = true};
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {.records = {}, .unreadable = true};
    }
    try {
        return {.records = TranslationHistory::decode(text), .unreadable = false};
    } catch (const InputDecodingError&) {
        return {.records = {}, .unreadable = true};
    }
}

} // namespace

TranslationHistoryStore::TranslationHistoryStore()
    : m_worker(std::make_unique<QThreadPool>()), m_revisions(std::make_shared<Revisions>())
{
    m_worker->setMaxThreadCount(1);
}

TranslationHistoryStore::~TranslationHistoryStore()
{
    m_worker->waitForDone();
}

// Both calls hand their work to the thread before their first suspension, so the work runs in the
// order of the calls; nothing of the store is touched after that.
QCoro::Task<TranslationHistoryStore::Reading> TranslationHistoryStore::read(QUrl url)
{
    QThreadPool* const worker = m_worker.get();
    if (!url.isLocalFile()) {
        co_return Reading{.records = {}, .unreadable = true};
    }
    const QString path = url.toLocalFile();
    auto work = [path] { return readFile(path); };
    auto reading = Background::run(worker, std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<void> TranslationHistoryStore::save(QList<TranslationRecord> records, QUrl url, qint64 revision)
{
    QThreadPool* const worker = m_worker.get();
    const QString path = localPath(url);
    auto work = [revisions = m_revisions, records = std::move(records), path, revision] {
        // A newer snapshot is on disk already.
        if (revision <= revisions->written.value(path, -1)) {
            return;
        }
        PrivateFolders::make(QFileInfo(path).absolutePath());
        AtomicFile::write(TranslationHistory::encode(records), path);
        revisions->written.insert(path, revision);
    };
    auto saving = Background::run(worker, std::move(work));
    co_await std::move(saving);
}
