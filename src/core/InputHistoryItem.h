#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

class InputJsonReader;

// One entry of the user's input history list as the service gives it (read only), told apart by
// `id`. The creation time stays the service's text; createdDate() reads it when asked.
struct InputHistoryItem
{
    QUuid id;
    QString createdAt;
    QString preview;

    bool operator==(const InputHistoryItem&) const = default;

    // The creation time: an internet date and time with or without a fraction of a second. Anything
    // else, a time without a zone included, is distantPast(), older than every real entry. Never fails.
    QDateTime createdDate() const;

    // 0001-01-01T00:00:00Z.
    static QDateTime distantPast();

    static InputHistoryItem decode(const InputJsonReader& reader);
};
