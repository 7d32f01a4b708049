#include "core/DictionaryEntry.h"

#include "core/InputJsonReader.h"

DictionaryEntry DictionaryEntry::decode(const InputJsonReader& reader)
{
    DictionaryEntry e;
    e.id = reader.required<QUuid>(u"id");
    e.term = reader.required<QString>(u"term");
    e.languageTag = reader.required<QString>(u"languageTag");
    e.spokenForms = reader.required<QStringList>(u"spokenForms");
    e.revision = reader.required<qint64>(u"revision");
    return e;
}

void DictionaryEntry::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"term", term);
    writer.set(u"languageTag", languageTag);
    writer.set(u"spokenForms", spokenForms);
    writer.set(u"revision", revision);
}
