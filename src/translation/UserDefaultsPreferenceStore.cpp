#include "translation/UserDefaultsPreferenceStore.h"

#include "translation/TranslationModel.h"
#include "translation/TranslationPreferences.h"

#include <QSettings>

UserDefaultsPreferenceStore::UserDefaultsPreferenceStore(std::shared_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

std::optional<QVariantMap> UserDefaultsPreferenceStore::load(const QUuid& userID) const
{
    return TranslationPreferences::load(*m_settings, userID);
}

TranslationPreferences::Values UserDefaultsPreferenceStore::values(const std::optional<QUuid>& userID) const
{
    return TranslationPreferences::apply(userID ? load(*userID).value_or(QVariantMap()) : QVariantMap());
}

void UserDefaultsPreferenceStore::save(const TranslationModel& model, const QUuid& userID)
{
    TranslationPreferences::Values values;
    values.source = model.source();
    values.target = model.target();
    values.speak = model.speak();
    values.speechSpeed = model.speechSpeed();
    values.strongNoiseReduction = model.strongNoiseReduction();
    values.displayPreferences = model.presentation()->displayPreferences();
    TranslationPreferences::save(*m_settings, userID, values);
}
