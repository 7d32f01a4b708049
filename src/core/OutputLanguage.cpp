#include "core/OutputLanguage.h"

#include "core/InputJsonReader.h"

OutputLanguage OutputLanguage::decode(const InputJsonReader& reader)
{
    return {reader.required<QString>(u"kind"), reader.optional<QString>(u"tag")};
}

void OutputLanguage::encode(InputJsonWriter& writer) const
{
    writer.set(u"kind", kind);
    writer.set(u"tag", tag);
}
