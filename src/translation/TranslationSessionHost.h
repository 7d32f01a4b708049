#pragma once

#include "core/CancellationToken.h"
#include "core/TranslationMode.h"
#include "translation/MediaAudioTrack.h"
#include "translation/MediaCompletion.h"
#include "translation/TranslationLine.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

class LiveTranslationRoom;
class LocalMediaPlayer;
class MediaTranslationStream;
class TranslationModel;

// The session side of the translation model: what only a session may change (its room or stream,
// the facts of the media it opened, the end conditions, the automatic floating subtitles) and the
// steps a session takes (running, its result messages, a chosen file). The model hands one to each
// session flow; views never see it and read the model's published values instead.
//
// A handle: it holds the model weakly, so a flow keeps it across suspensions and asks it whether the
// model is still there, as it would a QPointer.
class TranslationSessionHost
{
public:
    explicit TranslationSessionHost(TranslationModel* model);

    explicit operator bool() const { return !m_model.isNull(); }
    // Defined where the model is complete: the header only declares it.
    TranslationModel* model() const;
    // The model's published values and its operations.
    TranslationModel* operator->() const;

    // The session's engines.
    LocalMediaPlayer* player() const;
    const std::shared_ptr<LiveTranslationRoom>& live() const;
    void setLive(std::shared_ptr<LiveTranslationRoom> room) const;
    const std::shared_ptr<MediaTranslationStream>& stream() const;
    void setStream(std::shared_ptr<MediaTranslationStream> stream) const;

    // Session steps.
    // Enters running for the current stretch of the session.
    void markRunning() const;
    // A result message of the session of `generation`: failures, the end of the service's task, and
    // results merged into lines. Times are moved by `offsetMs`; line ids begin with `prefix`.
    void handleRealtimeMessage(const QJsonObject& message, const QUuid& generation, const QString& prefix,
                               qint64 offsetMs) const;
    // Shows the floating subtitles: the automatic opening of a session.
    void showOverlay() const;
    void setAutomaticOverlayShown(bool shown) const;

    // The media file and what its reading found.
    // Makes a chosen file the media workspace's file, not yet opened: a fresh record, the media
    // fields reset and the setup shown. Only a regular local file is taken (links resolved, kept
    // under its real path); anything else changes nothing but the message. Nothing while a session
    // is active.
    void acceptMediaFile(const QUrl& url) const;
    // An empty media workspace closes again.
    void setWorkspacePresented(bool presented) const;
    void setAudioTracks(QList<MediaAudioTrack> tracks) const;
    void setSelectedAudioTrack(std::optional<int> track) const;
    void setDuration(double seconds) const;
    // Announces overlayUpdated when the value differs from the one before.
    void setMediaHasVideo(bool hasVideo) const;
    void setMediaAspectRatio(double ratio) const;
    void setPosition(double seconds) const;
    void setBuffered(double seconds) const;
    void setSeeking(bool seeking) const;

    // The end of a media session.
    void setMediaCompletion(MediaCompletion completion) const;
    // Replaces the wait for the end of a media session: the previous one is cancelled; start and stop
    // cancel the one this returns.
    CancellationToken beginMediaEnding() const;

    // Where a stand-in for a flow (tests, benchmarks) puts the model before a session: the mode and
    // file a session starts from, lines as a session left them, and the state it ended in.
    void setMode(TranslationMode mode) const;
    void setFileURL(std::optional<QUrl> url) const;
    void setLines(QList<TranslationLine> lines) const;

private:
    QPointer<TranslationModel> m_model;
};
