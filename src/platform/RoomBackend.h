#pragma once

#include "platform/RtcEngine.h"
#include "platform/RtmClient.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

// The real-time audio service and its messaging: makes the engine and the messaging client of one
// live translation room. Called on the UI thread.
class RoomBackend
{
public:
    virtual ~RoomBackend();

    // Readies ahead what the first engine or messaging client needs, so that a room can ask for its
    // token meanwhile: a backend whose parts load at run time loads them here without holding the UI
    // thread for long, and starts its page. Never throws: what failed fails the engine or client as
    // it would have without it. Nothing to ready by default.
    virtual QCoro::Task<void> prepare();

    // A new engine for the project `appId`; nothing is joined yet.
    virtual std::shared_ptr<RtcEngine> createEngine(const QString& appId) = 0;
    // A new messaging client for the project `appId` acting as `userId`. Throws the service's error
    // when the client cannot be made.
    virtual std::shared_ptr<RtmClient> createRtmClient(const QString& appId, const QString& userId) = 0;
};
