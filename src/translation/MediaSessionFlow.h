#pragma once

#include "core/Clock.h"
#include "translation/FilePanels.h"
#include "translation/MediaInfo.h"
#include "translation/TranslationSessionFlow.h"

#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MediaTranslationStream;

// How a media session gets going and ends: the file is asked for in the open panel, read for its
// media information (tracks, length, picture), opened in the model's player with its audio track,
// then a new translation stream starts at the playback position and the player plays. The session
// ends once both the playback and the service's translation task have ended; a service that does
// not finish within 30 s of the end of the playback fails it.
//
// A plain engine: its coroutines hold the model through a QPointer and carry the generation of the
// session that started them, so that a stop, a newer start or another file drops them.
class MediaSessionFlow final : public TranslationMediaFlow
{
public:
    // Reads a file's media information off the UI thread.
    using MediaInfoReader = std::function<QCoro::Task<MediaInfo>(QString file)>;
    // Makes the stream of one start.
    using StreamFactory = std::function<std::shared_ptr<MediaTranslationStream>()>;

    struct Dependencies
    {
        // The wait for the service after the end of the playback runs on it. Required: the
        // constructor throws std::invalid_argument without one.
        std::shared_ptr<Clock> clock;
        // The open panel; none: no file can be chosen.
        std::shared_ptr<FilePanels> panels;
        // None: AudioExtractor::getMediaInfo.
        MediaInfoReader readMediaInfo;
        // None: a session fails as a connection failure.
        StreamFactory makeStream;
    };

    // How long the service may take to finish its task once the playback has ended.
    static constexpr std::chrono::seconds translationEndLimit{30};

    explicit MediaSessionFlow(Dependencies dependencies);

    QCoro::Task<void> run(TranslationSessionHost model, TranslationSessionRun run) override;
    void chooseMediaFile(TranslationSessionHost model) override;
    void playbackEnded(TranslationSessionHost model) override;

    // The panel's request: one file, video and audio files first, every file second.
    static FilePanels::OpenRequest openRequest();
    // Display width over height of a picture of `size` pixels whose display matrix turns it by
    // `rotationDegrees`, with pixels `sampleAspectRatio` times as wide as high. None when the turned
    // picture has no height.
    static std::optional<double> displayAspectRatio(QSize size, double rotationDegrees, double sampleAspectRatio);

private:
    struct Context
    {
        Dependencies dependencies;
    };

    static QCoro::Task<void> running(std::shared_ptr<Context> context, TranslationSessionHost model,
                                     TranslationSessionRun run);
    // Reads the file and opens it in the player, unless the player has it open from an earlier start;
    // then applies the selected audio track at the playback position. Throws what ends the session.
    static QCoro::Task<void> prepareMedia(std::shared_ptr<Context> context, TranslationSessionHost model, QUrl url,
                                          TranslationSessionRun run);
    // Starts a new stream at the playback position and plays.
    static QCoro::Task<void> startMediaStream(std::shared_ptr<Context> context, TranslationSessionHost model, QUrl url,
                                              TranslationSessionRun run);
    static QCoro::Task<void> waitForTranslationEnd(TranslationSessionHost model, std::shared_ptr<Clock> clock,
                                                   QUuid generation, CancellationToken cancel);
    static QCoro::Task<void> finish(TranslationSessionHost model, QUuid generation);

    std::shared_ptr<Context> m_context;
};
