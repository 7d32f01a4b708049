/*
 * Carries one job between JSON and memory, with decode and encode using the same keys. The status
 * text tells whether the job is over, and the expiry text is parsed only when asked for. succeeded
 * builds a finished job from a result already at hand, with its expiry as text like a decoded one.
 */
#include "core/InputJob.h"

#include "core/InputJsonReader.h"

#include "core/InternetDateTime.h"

namespace {

} // namespace

bool InputJob::isTerminal() const
{
    // Compared exactly; a status not listed here counts as not yet over.
    return status == u"succeeded" || status == u"failed" || status == u"cancelled";
}

QDateTime InputJob::resultExpiryDate(const QDateTime& now) const
{
    if (!resultExpiresAt) {
        return now;
    }
    if (const auto date = InternetDateTime::parse(*resultExpiresAt, false)) {
        return date->toDateTime();
    }
    if (const auto date = InternetDateTime::parse(*resultExpiresAt, true)) {
        return date->toDateTime();
    }
    // Text that neither reading accepts is treated like an absent one: no time is left.
    return now;
}

InputJob InputJob::succeeded(const InputResult& result, const QUuid& clientRequestId, const QDateTime& now)
{
    InputJob job;
    job.id = result.id;
    job.clientRequestId = clientRequestId;
    job.status = QStringLiteral("succeeded");
    job.revision = 0;
    job.resultExpired = false;
    // toUTC is needed because the Z is literal text: 14:00 at +02:00 must count from 12:00.
    job.resultExpiresAt =
        now.toUTC().addSecs(localResultLifetimeSeconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    job.result = result;
    return job;
}

InputJob InputJob::decode(const InputJsonReader& reader)
{
    InputJob job;
    job.id = reader.required<QUuid>(u"id");
    job.clientRequestId = reader.required<QUuid>(u"clientRequestId");
    job.status = reader.required<QString>(u"status");
    job.revision = reader.required<qint64>(u"revision");
    job.resultExpired = reader.required<bool>(u"resultExpired");
    job.resultExpiresAt = reader.optional<QString>(u"resultExpiresAt");
    job.result = reader.optional<InputResult>(u"result");
    job.error = reader.optional<InputFailure>(u"error");
    return job;
}

void InputJob::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"clientRequestId", clientRequestId);
    writer.set(u"status", status);
    writer.set(u"revision", revision);
    writer.set(u"resultExpired", resultExpired);
    writer.set(u"resultExpiresAt", resultExpiresAt);
    writer.set(u"result", result);
    writer.set(u"error", error);
}
