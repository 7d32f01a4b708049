#pragma once

#include "core/InputRequest.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <optional>

class InputFailure;
struct InputCredentials;

// What a product that embeds the voice-input core supplies: its name and identifiers, where the
// shared store lives, a way to send service requests, its own failure messages and a sink for
// diagnostics. The core calls these members from any thread, several at a time, so an
// implementation must be safe for that. productIdentifier() must not use InputProduct itself.
class InputProductAdapter
{
public:
    virtual ~InputProductAdapter() = default;

    // Two registrations are the same product when their identifiers are equal.
    virtual QString productIdentifier() const = 0;
    // The name shown to users; it replaces every "Quibrel" in the core's texts.
    virtual QString productName() const = 0;
    virtual QString appGroupIdentifier() const = 0;
    // Prefix of the cross-process notification names and subsystem of the latency logs.
    virtual QString notificationPrefix() const = 0;
    virtual QString platformIdentifier() const = 0;
    // True: the request client sends no job lookup, cancellation or delivery receipt.
    virtual bool skipsJobFollowUps() const = 0;
    // `detail` is the caller's value, passed on unchanged. Cannot fail.
    virtual void recordDiagnostic(const QString& message, const QVariant& detail) = 0;
    // The directory under which the shared store keeps its files. May throw.
    virtual QString storageRoot() = 0;
    // Sends one request of the voice-input service on the core's behalf and returns the answer's body
    // in the service's wire form (the envelope the service answers with). Its query items travel
    // encoded in the path, and the core reads the answer itself: `query` is empty and `read` unset.
    // May throw.
    virtual QCoro::Task<QByteArray> performRequest(InputRequest request) = 0;
    // The product's own wording for a failure; none keeps the core's message. Cannot fail.
    virtual std::optional<QString> failureMessage(const InputFailure& failure) const = 0;
    // A product owns its users' sessions: its own copy of the stored session, read where the core
    // would read the keychain. Cannot fail; none when there is no session.
    virtual std::optional<InputCredentials> storedCredentials() = 0;
    // Usable credentials for a service request, renewed by the product as it sees fit; a rejected
    // access token (answered 401) asks for newer ones. May throw.
    virtual QCoro::Task<InputCredentials> currentCredentials(std::optional<QString> rejectedAccessToken) = 0;
};
