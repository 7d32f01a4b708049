// The translation model's presentation: the workspace, the floating subtitles and full screen with
// the signals the shell follows, the line shown now, and the account's display settings and
// voice preferences.
#include "translation/TranslationModel.h"

#include "translation/TranslationPreferenceStore.h"
#include "translation/TranslationPreferences.h"

#include <cmath>

void TranslationModel::setOverlayVisible(bool visible)
{
    assign(m_overlayVisible, visible, &TranslationModel::overlayVisibleChanged);
}

void TranslationModel::setFullScreenPresented(bool presented)
{
    assign(m_fullScreenPresented, presented, &TranslationModel::fullScreenPresentedChanged);
}

void TranslationModel::leaveFullScreen()
{
    if (m_fullScreenPresented) {
        setFullScreenPresented(false);
        notifyFullScreen();
    }
}

void TranslationModel::notifyOverlay()
{
    emit overlayUpdated();
}

void TranslationModel::notifyFullScreen()
{
    emit fullScreenUpdated();
}

void TranslationModel::requestWorkspace()
{
    emit workspaceRequested();
}

void TranslationModel::setFullScreen(bool on)
{
    if (on == m_fullScreenPresented) {
        return;
    }
    setFullScreenPresented(on);
    if (on && m_overlayVisible) {
        setOverlayVisible(false);
        notifyOverlay();
    }
    notifyFullScreen();
}

void TranslationModel::toggleOverlay()
{
    leaveFullScreen();
    setOverlayVisible(!m_overlayVisible);
    notifyOverlay();
}

void TranslationModel::showOverlay()
{
    setOverlayVisible(true);
    notifyOverlay();
}

void TranslationModel::returnToWorkspace()
{
    setWorkspacePresented(true);
    setOverlayVisible(false);
    notifyOverlay();
    requestWorkspace();
}

std::optional<TranslationLine> TranslationModel::currentLine() const
{
    const QList<TranslationLine>& all = m_transcript.lines();
    if (m_mode != TranslationMode::media) {
        return all.isEmpty() ? std::nullopt : std::optional<TranslationLine>(all.last());
    }
    const double milliseconds = m_position * 1000;
    // A position that is no number of milliseconds falls inside no line.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 9.0e18) {
        return std::nullopt;
    }
    const auto t = static_cast<qint64>(milliseconds);
    for (auto line = all.crbegin(); line != all.crend(); ++line) {
        if (line->start <= t && t < line->end) {
            return *line;
        }
    }
    return std::nullopt;
}

void TranslationModel::applyPreferences(const TranslationPreferences::Values& values)
{
    setSource(values.source);
    setTarget(values.target);
    setSpeak(values.speak);
    setSpeechSpeed(values.speechSpeed);
    setStrongNoiseReduction(values.strongNoiseReduction);
    setDisplayPreferences(values.displayPreferences);
}

void TranslationModel::savePreferences()
{
    if (m_loadingPreferences || !m_userID || !m_services.preferences) {
        return;
    }
    m_services.preferences->save(*this, *m_userID);
}

std::optional<QVariantMap> TranslationModel::loadPreferences(const QUuid& userID) const
{
    if (!m_services.preferences) {
        return std::nullopt;
    }
    return m_services.preferences->load(userID);
}

TranslationDisplaySettings TranslationModel::displaySettings(TranslationMode mode) const
{
    return TranslationPreferences::displaySettings(m_displayPreferences, mode);
}

void TranslationModel::setDisplaySettings(const TranslationDisplaySettings& settings, TranslationMode mode)
{
    TranslationDisplayPreferences preferences = m_displayPreferences;
    preferences.insert(rawValue(mode), settings.clamped());
    setDisplayPreferences(std::move(preferences));
    savePreferences();
}

void TranslationModel::setCurrentDisplaySettings(const TranslationDisplaySettings& settings)
{
    setDisplaySettings(settings, m_mode);
}
