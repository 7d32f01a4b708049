/*
 * Drives a media session from the choice of a file to its end. A run prepares the file in the
 * player, then starts a translation stream whose callbacks feed the model, and only then plays.
 * After a wait the code checks again that the model exists and that its run or generation is still
 * current before it changes anything. The two end conditions are collected in the model's
 * MediaCompletion; when the playback ends first, a limited wait for the service begins.
 */
#include "translation/MediaSessionFlow.h"

#include "core/CancellationError.h"
#include "core/TranslationServiceError.h"
#include "core/TranslationTexts.h"
#include "translation/AudioExtractor.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/MediaAudioTrack.h"
#include "translation/MediaPlaybackError.h"
#include "translation/MediaTranslationStream.h"
#include "translation/TranslationModel.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Ends the calling coroutine when the model is gone or the run is no longer its current one. It
// belongs after a wait, before the model is used again.
void throwUnlessCurrent(const TranslationSessionHost& model, const TranslationSessionRun& run)
{
    if (!(model && model->isCurrent(run))) {
        throw CancellationError();
    }
}

} // namespace

// The context is shared because the coroutines take their own reference to it and may still be
// waiting when this object is destroyed.
MediaSessionFlow::MediaSessionFlow(Dependencies dependencies)
    : m_context(std::make_shared<Context>(Context{std::move(dependencies)}))
{
    // The parameter has been moved from by now, so the checks and the default work on the stored
    // copy.
    Dependencies& made = m_context->dependencies;
    if (!made.clock) {
        throw std::invalid_argument("MediaSessionFlow needs a clock");
    }
    if (!made.readMediaInfo) {
        made.readMediaInfo = [](QString file) { return AudioExtractor::getMediaInfo(std::move(file)); };
    }
}

FilePanels::OpenRequest MediaSessionFlow::openRequest()
{
    // The containers the media reader opens, by their usual extensions.
    const QString media = QStringLiteral("*.mp4 *.m4v *.mov *.mkv *.webm *.avi *.wmv *.asf *.flv *.ts *.mts *.m2ts "
                                         "*.mpg *.mpeg *.3gp *.3g2 *.mp3 *.m4a *.aac *.ac3 *.eac3 *.wav *.w64 *.flac "
                                         "*.ogg *.oga *.ogv *.opus *.aif *.aiff *.caf");
    // Each entry is a Qt name filter, a label with its patterns in parentheses; only the label is
    // translated.
    return FilePanels::OpenRequest{QStringList{
        TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "Video and audio files")) +
            QStringLiteral(" (%1)").arg(media),
        TranslationTexts::localized(QT_TRANSLATE_NOOP("Translation", "All files")) + QStringLiteral(" (*)"),
    }};
}

// Divides the width of the box around the turned picture by its height. For 1920x1080 turned by 90
// degrees with square pixels, s is 1 and c is practically 0, so the result is 1080 / 1920 =
// 0.5625. For 720x576 unturned with a sample ratio of 16/15 it is 768 / 576 = 1.333.
std::optional<double> MediaSessionFlow::displayAspectRatio(QSize size, double rotationDegrees, double sampleAspectRatio)
{
    const double theta = rotationDegrees * std::numbers::pi / 180.0;
    // Absolute values, because a turn by -90 degrees needs the same box as one by 90.
    const double s = std::fabs(std::sin(theta));
    const double c = std::fabs(std::cos(theta));
    const double width = size.width();
    const double height = size.height();
    const double denominator = s * width * sampleAspectRatio + c * height;
    // Written as a negation so that NaN is refused along with 0. A default QSize, -1 by -1, gives
    // a negative value and ends here too.
    if (!(denominator > 0)) {
        return std::nullopt;
    }
    const double ratio = (sampleAspectRatio * c * width + s * height) / denominator;
    if (!std::isfinite(ratio)) {
        return std::nullopt;
    }
    return ratio;
}

// Choosing a file.

void MediaSessionFlow::chooseMediaFile(TranslationSessionHost model)
{
    if (!model || model->isActive() || !m_context->dependencies.panels) {
        return;
    }
    // The panel stays open as long as the user likes: meanwhile another account may sign in or the
    // translation screen may move to another mode, and then the answer belongs to nobody.
    const std::optional<QUuid> account = model->userID();
    m_context->dependencies.panels->open(openRequest(), [model, account](std::optional<QUrl> chosen) {
        // A session started while the panel was open voids the answer as well, even a dismissal:
        // the workspace then stays as it is.
        if (!model || model->userID() != account || model->mode() != TranslationMode::media || model->isActive()) {
            return;
        }
        if (chosen) {
            model.acceptMediaFile(*chosen);
        } else if (!model->fileURL()) {
            // An empty media workspace closes again.
            model.setWorkspacePresented(false);
        }
    });
}

// The session.

QCoro::Task<void> MediaSessionFlow::run(TranslationSessionHost model, TranslationSessionRun run)
{
    return running(m_context, std::move(model), std::move(run));
}

QCoro::Task<void> MediaSessionFlow::running(std::shared_ptr<Context> context, TranslationSessionHost model,
                                            TranslationSessionRun run)
{
    if (!model || !model->fileURL()) {
        co_return;
    }
    // Copied once, so that both steps work on the same file even if the model is given another one
    // meanwhile.
    const QUrl url = *model->fileURL();
    auto preparing = prepareMedia(context, model, url, run);
    co_await preparing;
    auto starting = startMediaStream(context, model, url, run);
    co_await starting;
}

QCoro::Task<void> MediaSessionFlow::prepareMedia(std::shared_ptr<Context> context, TranslationSessionHost model,
                                                 QUrl url, TranslationSessionRun run)
{
    LocalMediaPlayer* player = model.player();
    if (player == nullptr) {
        throw MediaPlaybackError(MediaPlaybackError::Kind::unreadable);
    }
    // A file the player still has open was prepared by an earlier start (before a pause, a seek or a
    // track change): only its audio track is applied again. An opening that a stop abandoned before
    // it had an engine opened nothing, so the file is read and opened again.
    if (player->url() != url || player->engine() == nullptr) {
        auto reading = context->dependencies.readMediaInfo(url.toLocalFile());
        const MediaInfo info = co_await reading;
        // The URL is compared as well as the run, since what was read describes only this file and
        // must not be stored for another.
        if (!(model && model->isCurrent(run)) || model->fileURL() != url) {
            throw CancellationError();
        }
        // The negated comparison catches NaN, for which "<= 0" would be false; infinity needs the
        // second test.
        if (!(info.duration > 0) || !std::isfinite(info.duration)) {
            throw MediaPlaybackError(MediaPlaybackError::Kind::unreadable);
        }
        const std::vector<MediaAudioTrack> tracks = MediaAudioTrack::tracks(info);
        model.setAudioTracks(QList<MediaAudioTrack>(tracks.begin(), tracks.end()));
        // A newly read file starts on its default track, whatever was selected before. Without
        // audio nothing is selected, and the track check further down ends the session.
        model.setSelectedAudioTrack(info.defaultAudioStreamIndex >= 0 ? std::optional<int>(info.defaultAudioStreamIndex)
                                                                      : std::nullopt);
        model.setDuration(info.duration);
        model.setMediaHasVideo(info.hasVideo);
        if (info.hasVideo) {
            // Without a usable ratio the model keeps the one it has.
            if (const std::optional<double> ratio =
                    displayAspectRatio(info.videoSize, info.rotation, info.sampleAspectRatio)) {
                model.setMediaAspectRatio(*ratio);
            }
        }
        auto opening = player->open(url, info);
        co_await opening;
    }
    throwUnlessCurrent(model, run);

    // Taken from the model and not from the information just read, because a file that was already
    // open skips that branch and keeps the user's selection.
    const QList<MediaAudioTrack>& tracks = model->audioTracks();
    const std::optional<int> selected = model->selectedAudioTrack();
    const auto track = std::find_if(tracks.cbegin(), tracks.cend(),
                                    [&](const MediaAudioTrack& each) { return selected && each.id == *selected; });
    if (track == tracks.cend() || !track->isPlayable) {
        throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
    }
    auto selecting = player->selectAudioTrack(*track, std::vector<MediaAudioTrack>(tracks.cbegin(), tracks.cend()),
                                              model->position());
    co_await selecting;
    throwUnlessCurrent(model, run);
    // The translation stream starts at the model's position, so the player's real position is
    // stored first and the two begin at the same point.
    model.setPosition(player->position());
}

QCoro::Task<void> MediaSessionFlow::startMediaStream(std::shared_ptr<Context> context, TranslationSessionHost model,
                                                     QUrl url, TranslationSessionRun run)
{
    // The run may have gone stale since the preparation; no stream exists yet, so there is nothing
    // to stop.
    if (!(model && model->isCurrent(run))) {
        co_return;
    }
    if (!context->dependencies.makeStream) {
        throw TranslationServiceError::network();
    }
    const std::shared_ptr<MediaTranslationStream> stream = context->dependencies.makeStream();
    // Handed over before the start is awaited, so the model already holds the stream during that
    // wait.
    model.setStream(stream);

    const QUuid generation = run.generation;
    stream->position = [model] { return model ? model->position() : 0.0; };
    // The callbacks test the model first because the stream may call them after it is gone. This
    // one compares the generation itself, as setBuffered() takes none; the two below pass it on to
    // the model.
    stream->onBuffered = [model, generation](double seconds) {
        if (model && model->generation() == generation) {
            model.setBuffered(seconds);
        }
    };
    stream->onMessage = [model, generation](const QJsonObject& message, const QString& taskID, qint64 start) {
        if (model) {
            model.handleRealtimeMessage(message, generation, taskID, start);
        }
    };
    stream->onFailure = [model, generation](std::exception_ptr error) {
        if (model) {
            model->fail(std::move(error), generation);
        }
    };

    // A failed start ends the session through the model, which drops it once the run is stale.
    auto starting = stream->start(run.userID, url, model->recordID(), model->source(), model->target(),
                                  model->position(), model->selectedAudioTrack(), run.cancel);
    const double duration = co_await starting;
    if (!model) {
        co_return;
    }
    // A run that ended meanwhile changes nothing of the model.
    if (!model->isCurrent(run)) {
        // Stopped through the local pointer, because by now the model may hold the stream of a
        // newer run.
        auto stopping = stream->stop();
        co_await stopping;
        co_return;
    }
    // The duration returned by the stream replaces the one from the media information.
    model.setDuration(duration);
    if (LocalMediaPlayer* player = model.player()) {
        player->play();
    }
    model.markRunning();
}

// The end of a session.

void MediaSessionFlow::playbackEnded(TranslationSessionHost model)
{
    // The end of the playback counts only for a running session; in another state it is ignored
    // and not remembered.
    if (!model || model->state() != TranslationModel::State::running) {
        return;
    }
    const QUuid generation = model->generation();
    MediaCompletion completion = model->mediaCompletion();
    completion.playbackEnded = true;
    model.setMediaCompletion(completion);

    if (completion.translationEnded) {
        // Both have ended: the stop runs on a later turn, outside the player's or the stream's
        // callback that got here.
        model.beginMediaEnding();
        // The model is the context object, so Qt drops the queued call if the model is destroyed
        // first.
        QMetaObject::invokeMethod(
            model.model(),
            [model, generation] {
                // The task object is dropped at once; a QCoro coroutine runs on without it.
                auto finishing = finish(model, generation);
                Q_UNUSED(finishing);
            },
            Qt::QueuedConnection);
        return;
    }
    // A repeated end of playback must not start a second wait beside the pending one.
    if (model->mediaEndingPending()) {
        return;
    }
    // The token cuts the wait short; without that, the session fails after translationEndLimit if
    // it is still the same generation.
    const CancellationToken cancel = model.beginMediaEnding();
    auto waiting = waitForTranslationEnd(model, m_context->dependencies.clock, generation, cancel);
    Q_UNUSED(waiting);
}

QCoro::Task<void> MediaSessionFlow::waitForTranslationEnd(TranslationSessionHost model, std::shared_ptr<Clock> clock,
                                                          QUuid generation, CancellationToken cancel)
{
    try {
        auto waiting = clock->sleepFor(translationEndLimit, cancel);
        co_await waiting;
    } catch (...) {
        // Nobody awaits this task, so an error could reach no one; an interrupted sleep simply
        // means that the wait was called off.
        co_return;
    }
    // The sleep may have run out just before the cancelling, so the token is checked again along
    // with the generation.
    if (cancel.isCancelled() || !model || model->generation() != generation) {
        co_return;
    }
    model->fail(std::make_exception_ptr(TranslationServiceError::network()), generation);
}

QCoro::Task<void> MediaSessionFlow::finish(TranslationSessionHost model, QUuid generation)
{
    // This runs a turn after it was queued; a session started in between has another generation
    // and must not be stopped.
    if (!model || model->generation() != generation) {
        co_return;
    }
    auto stopping = model->stop(false);
    co_await stopping;
}
