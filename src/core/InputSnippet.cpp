#include "core/InputSnippet.h"

#include "core/InputJsonReader.h"

InputSnippet InputSnippet::decode(const InputJsonReader& reader)
{
    // Every member is given, so no fresh id is drawn only to be replaced.
    return InputSnippet{reader.required<QUuid>(u"id"), reader.required<QString>(u"trigger"),
                        reader.required<QString>(u"expansion"), reader.required<qint64>(u"revision")};
}

void InputSnippet::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"trigger", trigger);
    writer.set(u"expansion", expansion);
    writer.set(u"revision", revision);
}
