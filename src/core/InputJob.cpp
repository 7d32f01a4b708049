#include "core/InputJob.h"

#include "core/InputJsonReader.h"

#include <QRegularExpression>

namespace {

// An internet date and time (RFC 3339): date, "T", time, optional fraction, then Z or an offset.
std::optional<QDateTime> parseInternetDate(const QString& text, bool allowFraction)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch() || (!allowFraction && match.hasCaptured(7))) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const int seconds = match.captured(6).toInt();
    int ms = 0;
    if (match.hasCaptured(7)) {
        const QString digits = match.captured(7).mid(1).leftJustified(3, u'0').left(3);
        ms = digits.toInt();
    }
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), seconds, ms);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    const QString zone = match.captured(8);
    if (zone.size() == 6) {
        offsetSeconds = (zone.mid(1, 2).toInt() * 60 + zone.mid(4, 2).toInt()) * 60;
        if (zone[0] == u'-') {
            offsetSeconds = -offsetSeconds;
        }
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

bool InputJob::isTerminal() const
{
    return status == u"succeeded" || status == u"failed" || status == u"cancelled";
}

QDateTime InputJob::resultExpiryDate(const QDateTime& now) const
{
    if (!resultExpiresAt) {
        return now;
    }
    if (auto date = parseInternetDate(*resultExpiresAt, false)) {
        return *date;
    }
    if (auto date = parseInternetDate(*resultExpiresAt, true)) {
        return *date;
    }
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
