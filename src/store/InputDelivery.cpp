/*
 * Builds a delivery record whose expiry is fixed at creation, and reads and writes it as JSON.
 */
#include "store/InputDelivery.h"

#include "core/Clock.h"
#include "core/InputJsonReader.h"

// A record made at 12:00:00 expires at 12:15:00.
InputDelivery::InputDelivery(const Clock& clock, const QUuid& captureId, const QString& outcome)
    : captureId(captureId), outcome(outcome),
      expiresAt(clock.now().addSecs(std::chrono::duration_cast<std::chrono::seconds>(lifetime).count()))
{
}

InputDelivery InputDelivery::decode(const InputJsonReader& reader)
{
    InputDelivery delivery;
    delivery.captureId = reader.required<QUuid>(u"captureId");
    delivery.outcome = reader.required<QString>(u"outcome");
    // The stored expiry is taken over as it is; decoding does not restart the lifetime.
    delivery.expiresAt = reader.required<QDateTime>(u"expiresAt");
    return delivery;
}

void InputDelivery::encode(InputJsonWriter& writer) const
{
    writer.set(u"captureId", captureId);
    writer.set(u"outcome", outcome);
    writer.set(u"expiresAt", expiresAt);
}
