#pragma once

#include <QUuid>
#include <QVariantMap>

#include <optional>

class TranslationModel;

// Where each account's translation preferences (languages, voice options, display settings) are kept
// on this computer.
class TranslationPreferenceStore
{
public:
    virtual ~TranslationPreferenceStore() = default;

    // The entry stored for the account, or none.
    virtual std::optional<QVariantMap> load(const QUuid& userID) const = 0;

    // Sets the model's languages, voice options and display preferences from the account's stored
    // entry, or to their defaults without an account or entry. Called while the model is loading
    // preferences, so that the assignments are not saved back.
    virtual void apply(TranslationModel& model, const std::optional<QUuid>& userID) = 0;
    // Replaces the account's entry with the model's current preferences.
    virtual void save(const TranslationModel& model, const QUuid& userID) = 0;
};
