#include "core/PreferencesResource.h"

#include "core/InputJsonReader.h"

PreferencesResource PreferencesResource::decode(const InputJsonReader& reader)
{
    PreferencesResource r;
    r.revision = reader.required<qint64>(u"revision");
    r.dictionaryRevision = reader.required<qint64>(u"dictionaryRevision");
    r.snippetsRevision = reader.required<qint64>(u"snippetsRevision");
    r.preferences = reader.required<InputPreferences>(u"preferences");
    return r;
}

void PreferencesResource::encode(InputJsonWriter& writer) const
{
    writer.set(u"revision", revision);
    writer.set(u"dictionaryRevision", dictionaryRevision);
    writer.set(u"snippetsRevision", snippetsRevision);
    writer.set(u"preferences", preferences);
}
