#pragma once

#include "core/DictionaryEntry.h"
#include "core/InputSnippet.h"
#include "core/PreferencesResource.h"
#include "store/InputMutation.h"

#include <QDateTime>
#include <QList>

#include <optional>

// One user's offline copy of the voice-input preferences, personal dictionary and snippets, with
// the outbox of changes not yet confirmed by the service. It lives in "cache.json" of the user's
// directory of the shared store; a default-made cache is the one used when none can be read.
struct InputCache
{
    // The file of the cache and the copy of its preferences, rewritten after every cache write.
    static inline const QString fileName = QStringLiteral("cache.json");
    static inline const QString preferencesFileName = QStringLiteral("preferences.json");
    // The lock file held around every read-modify-write of the cache.
    static inline const QString lockFileName = QStringLiteral("cache.lock");
    // The most changes the outbox may hold after a write.
    static constexpr qsizetype maximumQueuedChanges = 100;

    PreferencesResource preferences;
    // In display order.
    QList<DictionaryEntry> dictionary;
    QList<InputSnippet> snippets;
    // Oldest first; synchronisation sends them in this order.
    QList<InputMutation> outbox;
    // When the last synchronisation completed; absent until then.
    std::optional<QDateTime> lastSynced;

    static InputCache decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
