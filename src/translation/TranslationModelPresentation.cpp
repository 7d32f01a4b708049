// The translation model's side of its presentation: what the session flows and the floating
// subtitles ask of it, and the account's voice preferences and display settings.
#include "translation/TranslationModel.h"

#include "translation/TranslationPreferenceStore.h"
#include "translation/TranslationPreferences.h"

void TranslationModel::showOverlay()
{
    m_presentation.presentOverlay(true);
}

void TranslationModel::returnToWorkspace()
{
    setWorkspacePresented(true);
    m_presentation.returnToWorkspace();
}

void TranslationModel::applyPreferences(const TranslationPreferences::Values& values)
{
    setSource(values.source);
    setTarget(values.target);
    setSpeak(values.speak);
    setSpeechSpeed(values.speechSpeed);
    setStrongNoiseReduction(values.strongNoiseReduction);
    m_presentation.setDisplayPreferences(values.displayPreferences);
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
