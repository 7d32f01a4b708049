#include "translation/TranslationModel.h"

TranslationModel::TranslationModel(QObject* parent) : QObject(parent) {}

TranslationModel::~TranslationModel() = default;

bool TranslationModel::isActive() const
{
    return m_state == State::preparing || m_state == State::running || m_state == State::stopping;
}

void TranslationModel::configure(std::optional<QUuid> userId, bool fixture)
{
    Q_UNUSED(fixture);
    m_user = userId;
    setState(State::idle);
}

bool TranslationModel::start()
{
    if (isActive() || (canStart && !canStart())) {
        return false;
    }
    setState(State::running);
    return true;
}

QCoro::Task<void> TranslationModel::stop(bool pause)
{
    if (isActive()) {
        setState(pause ? State::paused : State::idle);
    }
    co_return;
}

void TranslationModel::setState(State state)
{
    if (m_state == state) {
        return;
    }
    m_state = state;
    emit changed();
}

void TranslationModel::setMode(TranslationMode mode, std::optional<QUrl> fileURL, bool hasVideo)
{
    m_mode = mode;
    m_fileURL = std::move(fileURL);
    m_mediaHasVideo = hasVideo;
    emit changed();
    callOverlayChanged();
}

void TranslationModel::setOverlayVisible(bool visible)
{
    if (m_overlayVisible == visible) {
        return;
    }
    m_overlayVisible = visible;
    emit changed();
    callOverlayChanged();
}

void TranslationModel::callOverlayChanged() const
{
    if (overlayChanged) {
        overlayChanged();
    }
}
