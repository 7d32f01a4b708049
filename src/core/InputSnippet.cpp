#include "core/InputSnippet.h"

#include "core/InputJsonReader.h"

InputSnippet InputSnippet::decode(const InputJsonReader& reader)
{
    InputSnippet s;
    s.id = reader.required<QUuid>(u"id");
    s.trigger = reader.required<QString>(u"trigger");
    s.expansion = reader.required<QString>(u"expansion");
    s.revision = reader.required<qint64>(u"revision");
    return s;
}

void InputSnippet::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"trigger", trigger);
    writer.set(u"expansion", expansion);
    writer.set(u"revision", revision);
}
