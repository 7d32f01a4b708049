#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <chrono>

class Clock;
class InputJsonReader;
class InputJsonWriter;

// How a capture's text was delivered, stored as "delivery.json"; valid for 900 s.
struct InputDelivery
{
    static constexpr auto fileName = u"delivery.json";
    static constexpr std::chrono::seconds lifetime{900};

    QUuid captureId;
    QString outcome;
    QDateTime expiresAt;

    InputDelivery(const Clock& clock, const QUuid& captureId, const QString& outcome);

    static InputDelivery decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

private:
    InputDelivery() = default;
};
