/*
 * Converts a finished result to and from JSON; decode and encode use the same seven member names,
 * so a name changed in one has to change in the other.
 */
#include "core/InputResult.h"

#include "core/InputJsonReader.h"

InputResult InputResult::decode(const InputJsonReader& reader)
{
    InputResult r;
    // The two transcripts may be absent; the remaining five members are read as required.
    r.rawTranscript = reader.optional<QString>(u"rawTranscript");
    r.transcript = reader.optional<QString>(u"transcript");
    r.id = reader.required<QUuid>(u"id");
    r.text = reader.required<QString>(u"text");
    r.detectedInputLanguages = reader.required<QStringList>(u"detectedInputLanguages");
    r.output = reader.required<InputOutput>(u"output");
    r.warnings = reader.required<QStringList>(u"warnings");
    return r;
}

void InputResult::encode(InputJsonWriter& writer) const
{
    writer.set(u"rawTranscript", rawTranscript);
    writer.set(u"transcript", transcript);
    writer.set(u"id", id);
    writer.set(u"text", text);
    writer.set(u"detectedInputLanguages", detectedInputLanguages);
    writer.set(u"output", output);
    writer.set(u"warnings", warnings);
}
