/*
 * Converts the whole cache to and from JSON under the same keys in both directions, with the order
 * of the outbox carried by its list.
 */
#include "store/InputCache.h"

#include "core/InputJsonReader.h"

InputCache InputCache::decode(const InputJsonReader& reader)
{
    InputCache cache;
    cache.preferences = reader.required<PreferencesResource>(u"preferences");
    cache.dictionary = reader.required<QList<DictionaryEntry>>(u"dictionary");
    cache.snippets = reader.required<QList<InputSnippet>>(u"snippets");
    cache.outbox = reader.required<QList<InputMutation>>(u"outbox");
    // Optional, since a cache that has never completed a synchronisation has no time to give.
    cache.lastSynced = reader.optional<QDateTime>(u"lastSynced");
    return cache;
}

void InputCache::encode(InputJsonWriter& writer) const
{
    writer.set(u"preferences", preferences);
    writer.set(u"dictionary", dictionary);
    writer.set(u"snippets", snippets);
    writer.set(u"outbox", outbox);
    writer.set(u"lastSynced", lastSynced);
}
