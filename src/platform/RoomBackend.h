#pragma once

#include "platform/RtcEngine.h"
#include "platform/RtmClient.h"

#include <QString>

#include <memory>

// The real-time audio service and its messaging: makes the engine and the messaging client of one
// live translation room. Called on the UI thread.
class RoomBackend
{
public:
    virtual ~RoomBackend();

    // A new engine for the project `appId`; nothing is joined yet.
    virtual std::shared_ptr<RtcEngine> createEngine(const QString& appId) = 0;
    // A new messaging client for the project `appId` acting as `userId`. Throws the service's error
    // when the client cannot be made.
    virtual std::shared_ptr<RtmClient> createRtmClient(const QString& appId, const QString& userId) = 0;
};
