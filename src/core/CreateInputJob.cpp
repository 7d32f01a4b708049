/*
 * Builds a job request from the user's preferences and converts it and its nested parts to and
 * from JSON. The outer decode() and encode() rely on those of Source and Client for input and
 * client, and each pair must use the same keys, or a written job could not be read back.
 */
#include "core/CreateInputJob.h"

#include "core/InputJsonReader.h"

// Absent text means an audio job; text that is present, even when empty, goes to fromText(). The
// client is not set here.
CreateInputJob::CreateInputJob(const QUuid& requestId, const std::optional<QString>& text,
                               const PreferencesResource& preferences, const InputContext& inputContext)
    : clientRequestId(requestId), input(text ? Source::fromText(*text) : Source::audio()),
      output(preferences.preferences.output), inputLanguageHints(preferences.preferences.inputLanguageHints),
      context(inputContext)
{
}

CreateInputJob::Source CreateInputJob::Source::decode(const InputJsonReader& reader)
{
    // The values are matched by position, so they must stay in the order kind, text, part. Text
    // and part may be absent, kind may not.
    return {reader.required<QString>(u"kind"), reader.optional<QString>(u"text"), reader.optional<QString>(u"part")};
}

void CreateInputJob::Source::encode(InputJsonWriter& writer) const
{
    writer.set(u"kind", kind);
    writer.set(u"text", text);
    writer.set(u"part", part);
}

CreateInputJob::Client CreateInputJob::Client::decode(const InputJsonReader& reader)
{
    // All three are text, so a swapped order would still compile and mix them up.
    return {reader.required<QString>(u"platform"), reader.required<QString>(u"surface"),
            reader.required<QString>(u"version")};
}

void CreateInputJob::Client::encode(InputJsonWriter& writer) const
{
    writer.set(u"platform", platform);
    writer.set(u"surface", surface);
    writer.set(u"version", version);
}

CreateInputJob CreateInputJob::decode(const InputJsonReader& reader)
{
    CreateInputJob job;
    job.clientRequestId = reader.required<QUuid>(u"clientRequestId");
    job.input = reader.required<Source>(u"input");
    job.output = reader.required<InputOutput>(u"output");
    job.inputLanguageHints = reader.required<QStringList>(u"inputLanguageHints");
    job.context = reader.required<InputContext>(u"context");
    job.client = reader.required<Client>(u"client");
    return job;
}

void CreateInputJob::encode(InputJsonWriter& writer) const
{
    writer.set(u"clientRequestId", clientRequestId);
    writer.set(u"input", input);
    writer.set(u"output", output);
    writer.set(u"inputLanguageHints", inputLanguageHints);
    writer.set(u"context", context);
    writer.set(u"client", client);
}
