#pragma once

#include "core/TranslationMode.h"
#include "translation/TranslationDisplaySettings.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QSettings;

// One account's translation preferences in the user's defaults: the two languages, the voice options
// and the display settings of each mode, kept as one map under "translation-preferences-" and the
// account's upper-case UUID text. The map is stored whole, as a map: QSettings keeps the types of a
// map's members across a reopened file, whereas plain keys would come back as text.
class TranslationPreferences
{
public:
    TranslationPreferences() = delete;

    // The preferences as the translation model holds them; the defaults are those of an account that
    // stored nothing.
    struct Values
    {
        QString source = QStringLiteral("en");
        QString target = QStringLiteral("zh");
        bool speak = false;
        double speechSpeed = 1.0;
        bool strongNoiseReduction = false;
        // Display settings by mode raw value.
        TranslationDisplayPreferences displayPreferences;

        friend bool operator==(const Values&, const Values&) = default;
    };

    // "translation-preferences-" followed by the account's upper-case hyphenated UUID.
    static QString key(const QUuid& userID);

    // The entry stored for the account, or none when there is none or it is no map.
    static std::optional<QVariantMap> load(const QSettings& settings, const QUuid& userID);

    // The values a loaded entry (empty: no account or nothing stored) gives. A key that is absent or
    // holds a value of another type counts as absent, and so does a speed that is no finite number
    // (the service refuses a start whose speed JSON cannot carry). Entries of earlier versions give
    // their "original" (the content) and "size" (the floating subtitle size) to every mode that has
    // no stored display settings; display settings that do not decode as a whole are dropped whole.
    // Every one of the four modes gets an entry, and only they do.
    static Values apply(const QVariantMap& entry);

    // The entry to store: exactly "source", "target", "speak", "speed", "strongNoiseReduction" and
    // "displaySettings" (the compact JSON of the display settings, empty when they cannot be encoded).
    static QVariantMap entry(const Values& values);

    // Replaces the account's entry with the one of `values`.
    static void save(QSettings& settings, const QUuid& userID, const Values& values);

    // The JSON object of mode raw value to stored display settings, compact; empty when a size is no
    // finite number, which JSON cannot hold.
    static QByteArray encodeDisplayPreferences(const TranslationDisplayPreferences& preferences);
    // The map the stored data holds; empty unless it is data that decodes as a whole.
    static TranslationDisplayPreferences decodeDisplayPreferences(const QVariant& stored);

    // The settings stored for the mode, or the defaults when there are none.
    static TranslationDisplaySettings displaySettings(const TranslationDisplayPreferences& preferences,
                                                      TranslationMode mode);
};
