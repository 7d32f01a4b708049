// The media workspace's file: accepting the file the user chose.

#include "translation/LocalMediaPlayer.h"
#include "translation/MediaPlaybackError.h"
#include "translation/TranslationModel.h"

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
    leaveFullScreen();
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
