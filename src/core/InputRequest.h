#pragma once

#include "core/CancellationToken.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

// One request of the voice-input service, as every layer that sends one spells it: the request
// pipeline, the repository's sender and a product that carries requests out itself. Made with
// designated initialisers; what a request leaves out keeps its default (every member has one, so that
// leaving a member out is never taken for a forgotten one):
//
//     InputRequest{.path = u"input-preferences"_s, .method = u"PATCH"_s, .body = json, .ifMatch = etag}
struct InputRequest
{
    // Query items (name, value), in order. Values are sent percent-encoded, so a paging cursor or any
    // other outside text can never change the path or add items of its own.
    using QueryItems = QList<std::pair<QString, QString>>;
    // Reads a success body (the service's envelope); throws when it cannot. Runs on a background thread.
    using Reader = std::function<void(const QByteArray&)>;

    // The user the request is sent for; a session of another user refuses it.
    QUuid userId{};
    // Relative to the service base URL, without a leading "/". A sender also accepts a query after a
    // "?" here; the pipeline itself takes its items from `query`.
    QString path{};
    QString method = QStringLiteral("GET");
    std::optional<QByteArray> body{};
    // The "If-Match" value: the revision a change was made against.
    std::optional<QString> ifMatch{};
    // The "Idempotency-Key", also the request the latency lines are written for.
    std::optional<QUuid> idempotencyKey{};
    // A request without a body passes "application/json" like one with a JSON body.
    QString contentType = QStringLiteral("application/json");
    QueryItems query{};
    // The reader of the success body, if any: its error is reported like any reading error of the
    // pipeline and thrown. Without one, the body is returned unread.
    Reader read{};
    CancellationToken cancel{};
};
