/*
 * Carries the output choice to and from JSON under the single key "language".
 */
#include "core/InputOutput.h"

#include "core/InputJsonReader.h"

InputOutput InputOutput::decode(const InputJsonReader& reader)
{
    return {reader.required<OutputLanguage>(u"language")};
}

void InputOutput::encode(InputJsonWriter& writer) const
{
    writer.set(u"language", language);
}
