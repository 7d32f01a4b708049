#include "translation/TranslationSessionHost.h"

#include "translation/TranslationModel.h"

TranslationSessionHost::TranslationSessionHost(TranslationModel* model) : m_model(model) {}

TranslationModel* TranslationSessionHost::model() const
{
    return m_model.data();
}

TranslationModel* TranslationSessionHost::operator->() const
{
    return m_model.data();
}

LocalMediaPlayer* TranslationSessionHost::player() const
{
    return m_model->m_services.player.get();
}

const std::shared_ptr<LiveTranslationRoom>& TranslationSessionHost::live() const
{
    return m_model->m_live;
}

void TranslationSessionHost::setLive(std::shared_ptr<LiveTranslationRoom> room) const
{
    m_model->m_live = std::move(room);
}

const std::shared_ptr<MediaTranslationStream>& TranslationSessionHost::stream() const
{
    return m_model->m_stream;
}

void TranslationSessionHost::setStream(std::shared_ptr<MediaTranslationStream> stream) const
{
    m_model->m_stream = std::move(stream);
}

void TranslationSessionHost::markRunning() const
{
    m_model->markRunning();
}

void TranslationSessionHost::handleRealtimeMessage(const QJsonObject& message, const QUuid& generation,
                                                   const QString& prefix, qint64 offsetMs) const
{
    m_model->handleRealtimeMessage(message, generation, prefix, offsetMs);
}

void TranslationSessionHost::showOverlay() const
{
    m_model->showOverlay();
}

void TranslationSessionHost::setAutomaticOverlayShown(bool shown) const
{
    m_model->m_automaticOverlayShown = shown;
}

void TranslationSessionHost::acceptMediaFile(const QUrl& url) const
{
    m_model->acceptMediaFile(url);
}

void TranslationSessionHost::setWorkspacePresented(bool presented) const
{
    m_model->setWorkspacePresented(presented);
}

void TranslationSessionHost::setAudioTracks(QList<MediaAudioTrack> tracks) const
{
    m_model->setAudioTracks(std::move(tracks));
}

void TranslationSessionHost::setSelectedAudioTrack(std::optional<int> track) const
{
    m_model->setSelectedAudioTrack(track);
}

void TranslationSessionHost::setDuration(double seconds) const
{
    m_model->setDuration(seconds);
}

void TranslationSessionHost::setMediaHasVideo(bool hasVideo) const
{
    m_model->setMediaHasVideo(hasVideo);
}

void TranslationSessionHost::setMediaAspectRatio(double ratio) const
{
    m_model->setMediaAspectRatio(ratio);
}

void TranslationSessionHost::setPosition(double seconds) const
{
    m_model->setPosition(seconds);
}

void TranslationSessionHost::setBuffered(double seconds) const
{
    m_model->setBuffered(seconds);
}

void TranslationSessionHost::setSeeking(bool seeking) const
{
    m_model->m_seeking = seeking;
}

void TranslationSessionHost::setMediaCompletion(MediaCompletion completion) const
{
    m_model->m_mediaCompletion = completion;
}

CancellationToken TranslationSessionHost::beginMediaEnding() const
{
    return m_model->beginMediaEnding();
}

void TranslationSessionHost::setMode(TranslationMode mode) const
{
    m_model->setMode(mode);
}

void TranslationSessionHost::setFileURL(std::optional<QUrl> url) const
{
    m_model->setFileURL(std::move(url));
}

void TranslationSessionHost::setLines(QList<TranslationLine> lines) const
{
    m_model->setLines(std::move(lines));
}
