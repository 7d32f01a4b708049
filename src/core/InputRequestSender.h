#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

// Query items of a voice-input request (name, value), in order. Values are sent percent-encoded, so a
// paging cursor or any other outside text can never change the path or add items of its own.
using InputQueryItems = QList<std::pair<QString, QString>>;

// Sends one request of the voice-input service for the signed-in user through the one request
// pipeline (session, client headers, renewal on 401, failure decoding) and returns the body of the
// success answer: the service's envelope, unread. Arguments: the path relative to the service base
// URL ("input-dictionary"), the method, the body, the If-Match value, the idempotency key, the
// content type and the query items. Fails like the pipeline (InputFailure with status and request id
// for a refused request, the transport's error otherwise).
//
// Layers below the service clients (the repository of the shared store) receive one of these from
// the composition root instead of depending on the service layer.
using InputRequestSender = std::function<QCoro::Task<QByteArray>(
    QString path, QString method, std::optional<QByteArray> body, std::optional<QString> ifMatch,
    std::optional<QUuid> idempotencyKey, QString contentType, InputQueryItems query)>;
