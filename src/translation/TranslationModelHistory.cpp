// The translation model's saved sessions: committing the open record, reading and writing the
// account's history file, and opening, renaming, deleting and exporting what was kept.
#include "translation/TranslationModel.h"

#include "translation/LocalMediaPlayer.h"
#include "translation/TranslationHistory.h"
#include "translation/TranslationHistoryAccess.h"

#include <algorithm>

void TranslationModel::commitRecord()
{
    if (m_sessionFinished || m_viewedRecord) {
        return;
    }
    QList<TranslationLine> finals;
    for (const TranslationLine& line : lines()) {
        if (line.final) {
            finals.append(line);
        }
    }
    if (finals.isEmpty()) {
        return;
    }
    const auto earlier = std::find_if(m_records.cbegin(), m_records.cend(),
                                      [this](const TranslationRecord& record) { return record.id == m_recordID; });
    TranslationRecord record;
    record.id = m_recordID;
    if (earlier != m_records.cend()) {
        record.date = earlier->date;
        record.title = earlier->title;
    } else {
        record.date = m_services.clock->now();
        record.title =
            m_sessionMode == TranslationMode::media && m_fileURL ? m_fileURL->fileName() : title(m_sessionMode);
    }
    record.mode = m_sessionMode;
    record.source = m_sessionSource;
    record.target = m_sessionTarget;
    record.lines = std::move(finals);

    QList<TranslationRecord> records = m_records;
    records.removeIf([this](const TranslationRecord& existing) { return existing.id == m_recordID; });
    records.prepend(std::move(record));
    setRecords(std::move(records));
    persistHistory();
}

std::optional<QUrl> TranslationModel::historyURL() const
{
    return TranslationHistory::location(m_userID, m_services.historyFolder);
}

QCoro::Task<void> TranslationModel::loadHistory(QPointer<TranslationModel> self,
                                                std::shared_ptr<TranslationHistoryAccess> history, QUrl url,
                                                QUuid account, std::shared_ptr<HistoryLoad> load)
{
    try {
        auto reading = history->read(std::move(url));
        load->reading = co_await reading;
    } catch (...) {
        load->reading = TranslationHistoryAccess::Reading{.records = {}, .unreadable = true};
    }
    // A newer configure took the model over: what was read belongs to an account no longer shown.
    if (self && self->m_account == account) {
        if (load->reading.unreadable) {
            self->m_persistenceBlocked = true;
            self->setMessage(TranslationHistory::unreadableMessage());
        } else {
            self->setRecords(TranslationHistory::merged(self->m_records, load->reading.records));
        }
    }
    load->slot->finish();
}

void TranslationModel::persistHistory()
{
    if (m_persistenceBlocked || !m_services.history) {
        return;
    }
    const std::optional<QUrl> url = historyURL();
    if (!url) {
        return;
    }
    ++m_saveRevision;
    auto slot = std::make_shared<TaskSlot>();
    m_persistenceTask = slot;
    std::shared_ptr<HistoryLoad> load = m_historyLoad && !m_historyLoad->slot->done ? m_historyLoad : nullptr;
    auto saving = saveHistory(QPointer<TranslationModel>(this), m_services.history, m_userID, m_records, *url,
                              m_saveRevision, std::move(load), std::move(slot));
    Q_UNUSED(saving);
}

QCoro::Task<void> TranslationModel::saveHistory(QPointer<TranslationModel> self,
                                                std::shared_ptr<TranslationHistoryAccess> history,
                                                std::optional<QUuid> userID, QList<TranslationRecord> records, QUrl url,
                                                qint64 revision, std::shared_ptr<HistoryLoad> load,
                                                std::shared_ptr<TaskSlot> slot)
{
    // Asked for before the account's saved translations were read: the snapshot holds only what was
    // committed since, so the saved ones join it, and a file that could not be read stays untouched.
    if (load) {
        Completion loaded{load->slot};
        co_await loaded;
        if (load->reading.unreadable) {
            slot->finish();
            co_return;
        }
        records = TranslationHistory::merged(std::move(records), load->reading.records);
    }
    bool failed = false;
    try {
        auto saving = history->save(std::move(records), std::move(url), revision);
        co_await saving;
    } catch (...) {
        failed = true;
    }
    if (failed && self && self->m_userID == userID) {
        self->setMessage(TranslationHistory::saveFailedMessage());
    }
    slot->finish();
}

void TranslationModel::openRecord(const TranslationRecord& record)
{
    // A paused session's open record must not be dropped.
    if (isActive() || m_state == State::paused) {
        return;
    }
    if (m_services.player) {
        m_services.player->close();
    }
    m_presentation.leaveFullScreen();
    setFileURL(std::nullopt);
    setMediaHasVideo(false);
    // Security scopes have no counterpart here: dropping the URL is all there is to end.
    m_scopeURL.reset();
    m_presentation.presentOverlay(false);
    setViewedRecord(record);
    setMode(record.mode);
    setWorkspacePresented(true);
    setSource(record.source);
    setTarget(record.target);
    m_recordID = record.id;
    setLines(record.lines);
    setState(State::idle);
    m_sessionMode = record.mode;
    m_sessionSource = record.source;
    m_sessionTarget = record.target;
}

void TranslationModel::renameRecord(const QUuid& id, const QString& title)
{
    QList<TranslationRecord> records = m_records;
    if (!TranslationHistory::rename(records, id, title)) {
        return;
    }
    setRecords(std::move(records));
    persistHistory();
}

void TranslationModel::deleteRecord(const QUuid& id)
{
    QList<TranslationRecord> records = m_records;
    if (TranslationHistory::remove(records, id) > 0) {
        setRecords(std::move(records));
    }
    // The open record of the current or last session: a pending commit would bring it back.
    if (id == m_recordID) {
        cancel(m_saveTask);
        setLines({});
        m_recordID = QUuid::createUuid();
    }
    persistHistory();
}

void TranslationModel::exportTranscript(TranscriptExport::Format format)
{
    if (!m_services.filePanels) {
        return;
    }
    TranscriptExport::Request request;
    request.format = format;
    request.lines = lines();
    const TranslationDisplayPreferences& preferences = m_presentation.displayPreferences();
    const auto stored = preferences.constFind(rawValue(m_mode));
    if (stored != preferences.constEnd()) {
        request.storedSettings = *stored;
    }
    request.content = m_presentation.displaySettings(m_mode).content;
    // The answer comes after the panel closed: the model may be gone by then.
    auto finished = [self = QPointer<TranslationModel>(this)](std::optional<QString> failure) {
        if (self && failure) {
            self->setMessage(std::move(failure));
        }
    };
    TranscriptExport::begin(*m_services.filePanels, request, std::move(finished));
}
