#pragma once

#include "core/InputFailure.h"
#include "core/InputResult.h"

#include <QDateTime>

// The service's job for one voice input.
struct InputJob
{
    QUuid id;
    QUuid clientRequestId;
    QString status;
    qint64 revision = 0;
    bool resultExpired = false;
    std::optional<QString> resultExpiresAt;
    std::optional<InputResult> result;
    std::optional<InputFailure> error;

    static constexpr int localResultLifetimeSeconds = 900;

    // "succeeded", "failed" and "cancelled" are final; any other status is still running.
    bool isTerminal() const;

    // When the result expires: `resultExpiresAt` as an ISO-8601 date and time (with or without
    // fractional seconds), or `now` when it is absent or unreadable.
    QDateTime resultExpiryDate(const QDateTime& now) const;

    // A job made on this machine for a result obtained without a service job.
    static InputJob succeeded(const InputResult& result, const QUuid& clientRequestId, const QDateTime& now);

    static InputJob decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
