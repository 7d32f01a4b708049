// The media side of the translation model: the file the user chose, the player's state as the
// views show it, and the media flow's file panel and end of playback.

#include "translation/LocalMediaPlayer.h"
#include "translation/MediaPlaybackError.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionFlow.h"
#include "translation/TranslationSessionHost.h"
#include "translation/VideoFrameSink.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The real path of the regular file a URL names; none for anything else. A FIFO or a device would
// hang the media reader and the player, and a directory is no media.
std::optional<QString> regularFile(const QUrl& url)
{
    const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (canonical.isEmpty()) {
        return std::nullopt;
    }
    struct stat status = {};
    if (::stat(QFile::encodeName(canonical).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return canonical;
}

} // namespace

void TranslationModel::acceptMediaFile(const QUrl& url)
{
    if (isActive() || !url.isLocalFile()) {
        return;
    }
    const std::optional<QString> file = regularFile(url);
    if (!file) {
        setMessage(MediaPlaybackError(MediaPlaybackError::Kind::unreadable).description());
        return;
    }
    const QUrl accepted = QUrl::fromLocalFile(*file);

    cancel(m_operation);
    m_generation = QUuid::createUuid();
    if (m_services.player) {
        m_services.player->close();
    }
    m_presentation.leaveFullScreen();
    // Files need no granted access on this system: the scope is only remembered.
    m_scopeURL = accepted;

    setFileURL(accepted);
    setWorkspacePresented(true);
    setMediaSetupPresented(true);

    setAudioTracks({});
    setSelectedAudioTrack(std::nullopt);
    setMediaAspectRatio(16.0 / 9.0);
    setMediaHasVideo(false);
    setPosition(0);
    setDuration(0);
    setBuffered(0);

    setLines({});
    m_recordID = QUuid::createUuid();
    m_sessionFinished = false;
    setMessage(std::nullopt);
    setState(State::idle);
}

void TranslationModel::wirePlayer()
{
    LocalMediaPlayer* player = m_services.player.get();
    if (player == nullptr) {
        return;
    }
    const QPointer<TranslationModel> self(this);
    // Positions of a preparation or of a seek in progress are not the playback's.
    player->onPosition = [self](double seconds) {
        if (self && self->m_state != State::preparing && !self->m_seeking) {
            self->setPosition(seconds);
        }
    };
    player->onEnded = [self] {
        if (self) {
            self->mediaPlaybackEnded();
        }
    };
    player->onFailure = [self](std::exception_ptr error) {
        if (self && self->m_state == State::running) {
            self->fail(std::move(error), self->m_generation);
        }
    };
    connect(player, &LocalMediaPlayer::isPlayingChanged, this, &TranslationModel::playingChanged);
    connect(player, &LocalMediaPlayer::isPreparingAudioChanged, this, &TranslationModel::preparingAudioChanged);
    connect(player, &LocalMediaPlayer::volumeChanged, this, &TranslationModel::volumeChanged);
}

bool TranslationModel::playing() const
{
    return m_services.player && m_services.player->isPlaying();
}

bool TranslationModel::preparingAudio() const
{
    return m_services.player && m_services.player->isPreparingAudio();
}

double TranslationModel::volume() const
{
    return m_services.player ? m_services.player->volume() : 1.0;
}

void TranslationModel::setVolume(double volume)
{
    // The player tells every assignment; views are told of changes only.
    if (m_services.player && m_services.player->volume() != volume) {
        m_services.player->setVolume(volume);
    }
}

std::shared_ptr<VideoFrameSink> TranslationModel::videoSurface() const
{
    return m_services.player ? m_services.player->videoSink() : nullptr;
}

void TranslationModel::chooseMediaFile()
{
    if (m_services.mediaFlow) {
        m_services.mediaFlow->chooseMediaFile(TranslationSessionHost(this));
    }
}

void TranslationModel::mediaPlaybackEnded()
{
    if (m_services.mediaFlow) {
        m_services.mediaFlow->playbackEnded(TranslationSessionHost(this));
    }
}
