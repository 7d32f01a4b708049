#include "core/DictionaryEntry.h"

#include "core/InputJsonReader.h"

DictionaryEntry DictionaryEntry::decode(const InputJsonReader& reader)
{
    // Every member is given, so no fresh id is drawn only to be replaced.
    return DictionaryEntry{reader.required<QUuid>(u"id"), reader.required<QString>(u"term"),
                           reader.required<QString>(u"languageTag"), reader.required<QStringList>(u"spokenForms"),
                           reader.required<qint64>(u"revision")};
}

void DictionaryEntry::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"term", term);
    writer.set(u"languageTag", languageTag);
    writer.set(u"spokenForms", spokenForms);
    writer.set(u"revision", revision);
}
