// The media transport of the translation model: seeking, play and pause, the audio-track menu and
// the way back to the media setup. A running session is paused before the player or the model
// changes and started again afterwards, so that the stream behind it always begins a new task at
// the position the user chose.
#include "translation/TranslationModel.h"

#include "translation/LocalMediaPlayer.h"
#include "translation/TranslationSessionHost.h"

#include <algorithm>
#include <cmath>

namespace {

// Clears the model's seek flag when the seek task ends, however it ends.
class SeekFlag
{
public:
    explicit SeekFlag(TranslationSessionHost model) : m_model(std::move(model)) {}
    ~SeekFlag()
    {
        if (m_model) {
            m_model.setSeeking(false);
        }
    }
    SeekFlag(const SeekFlag&) = delete;
    SeekFlag& operator=(const SeekFlag&) = delete;

private:
    TranslationSessionHost m_model;
};

} // namespace

TranslationModel::TransportStart TranslationModel::transportStart() const
{
    return TransportStart{.wasRunning = m_state == State::running, .file = m_fileURL, .user = m_userID};
}

bool TranslationModel::sameMedia(const TransportStart& start) const
{
    return m_fileURL == start.file && m_userID == start.user && m_mode == TranslationMode::media;
}

void TranslationModel::seek(double seconds)
{
    if (!std::isfinite(seconds) || m_mode != TranslationMode::media || !(m_duration > 0) || m_seeking ||
        m_state == State::preparing || m_state == State::stopping) {
        return;
    }
    // Set before the task begins: it runs up to its first suspension at once, and position reports
    // of the player belong to the seek from here on.
    m_seeking = true;
    auto task = seekingTo(QPointer<TranslationModel>(this), seconds, transportStart());
    Q_UNUSED(task);
}

QCoro::Task<void> TranslationModel::seekingTo(QPointer<TranslationModel> self, double seconds, TransportStart before)
{
    const SeekFlag flag{TranslationSessionHost(self)};
    auto pausing = self->stop(true);
    co_await pausing;
    // Another file or account took the model over while the session paused: the jump was meant for
    // media that is no longer there.
    if (!self || !self->sameMedia(before)) {
        co_return;
    }
    const double target = std::max(0.0, std::min(seconds, self->m_duration));
    const QUuid generation = self->m_generation;
    // Held here so that the player outlives a model that goes away during the seek.
    const std::shared_ptr<LocalMediaPlayer> player = self->m_services.player;
    if (player) {
        std::exception_ptr error;
        try {
            auto moving = player->seek(target);
            co_await moving;
        } catch (...) {
            error = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        if (error) {
            // A start, stop or file change meanwhile owns the session now; its own outcome stands.
            if (self->m_generation == generation) {
                self->fail(error, generation);
            }
            co_return;
        }
    }
    if (self->m_generation != generation || self->m_fileURL != before.file || self->m_userID != before.user) {
        co_return;
    }
    self->setPosition(player ? player->position() : target);
    if (before.wasRunning) {
        self->start();
    }
}

void TranslationModel::togglePlayback()
{
    if (m_mode != TranslationMode::media) {
        return;
    }
    if (m_state == State::running) {
        auto pausing = stop(true);
        Q_UNUSED(pausing);
        return;
    }
    start();
}

void TranslationModel::selectAudioTrack(int id)
{
    if (m_mode != TranslationMode::media || m_state == State::preparing || m_state == State::stopping ||
        m_selectedAudioTrack == id) {
        return;
    }
    const auto track = std::find_if(m_audioTracks.cbegin(), m_audioTracks.cend(),
                                    [id](const MediaAudioTrack& each) { return each.id == id; });
    const bool playable = track != m_audioTracks.cend() && track->isPlayable;
    if (!playable) {
        return;
    }
    auto task = switchingTrack(QPointer<TranslationModel>(this), id, transportStart());
    Q_UNUSED(task);
}

QCoro::Task<void> TranslationModel::switchingTrack(QPointer<TranslationModel> self, int id, TransportStart before)
{
    auto pausing = self->stop(true);
    co_await pausing;
    if (!self || !self->sameMedia(before)) {
        co_return;
    }
    // Another track's words are another transcript: the stop committed the previous track's record,
    // and a new one begins.
    self->setSelectedAudioTrack(id);
    self->setLines({});
    self->m_recordID = QUuid::createUuid();
    self->setBuffered(self->m_position);
    if (before.wasRunning) {
        self->start();
    }
}

QCoro::Task<void> TranslationModel::reopenMediaSetup()
{
    return reopeningMediaSetup(QPointer<TranslationModel>(this));
}

QCoro::Task<void> TranslationModel::reopeningMediaSetup(QPointer<TranslationModel> self)
{
    if (!self || self->m_mode != TranslationMode::media || !self->m_fileURL) {
        co_return;
    }
    const QUuid account = self->m_account;
    auto stopped = self->stop(false);
    co_await stopped;
    // An account change during the stop reset the workspace for someone else: nothing to show.
    if (!self || !self->currentStop(account)) {
        co_return;
    }
    self->m_presentation.leaveFullScreen();
    self->setMediaSetupPresented(true);
    emit self->m_presentation.workspaceRequested();
}
