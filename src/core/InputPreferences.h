#pragma once

#include "core/InputOutput.h"

#include <QStringList>

#include <optional>

// The user's voice-input and keyboard preferences, synchronised with the service and kept in the
// shared store.
struct InputPreferences
{
    QString customPrompt;
    InputOutput output;
    QStringList inputLanguageHints;
    QStringList favoriteLanguages{QStringLiteral("en"), QStringLiteral("zh-Hans"), QStringLiteral("ja")};
    QStringList recentLanguages;
    bool showQwerty = true;
    bool autocorrect = false;
    bool haptics = true;
    bool interactionSounds = true;
    qint64 sessionTimeoutSeconds = 300;
    bool onboardingCompleted = false;
    std::optional<bool> savedHistoryPreference;

    static InputPreferences defaultValue() { return {}; }

    // Whether voice inputs are kept in the history: true until the user says otherwise.
    bool saveHistory() const { return savedHistoryPreference.value_or(true); }
    void setSaveHistory(bool value) { savedHistoryPreference = value; }

    // Sets the output language; a given tag also moves to the front of the recent languages,
    // which keep at most four entries.
    void setOutput(const QString& kind, const std::optional<QString>& tag);

    bool operator==(const InputPreferences&) const = default;

    static InputPreferences decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
