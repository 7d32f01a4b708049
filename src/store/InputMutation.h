#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

class InputJsonReader;
class InputJsonWriter;

// One queued request to the voice-input service in the outbox of the offline cache: a local change
// that the service has not confirmed yet. Every field may be changed by its holder.
struct InputMutation
{
    // Identity of the queued change, fresh for every change; synchronisation finds it again by it.
    QUuid id = QUuid::createUuid();
    // Service path relative to the service base ("input-dictionary/<UUID>", ...).
    QString path;
    // "PATCH", "POST" or "DELETE".
    QString method;
    // JSON request body; absent for a deletion.
    std::optional<QByteArray> body;
    // The If-Match value, double quotes included.
    std::optional<QString> etag;
    // Idempotency key; only on a creation, where it is the new entry's id.
    std::optional<QUuid> key;
    // Set when the service refused the change because the revision it was made against is stale.
    bool conflict = false;
    // Set just before the change is first sent; a sent creation may already exist on the service.
    bool submitted = false;

    bool operator==(const InputMutation&) const = default;

    static InputMutation decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
