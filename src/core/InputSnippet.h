#pragma once

#include <QString>
#include <QUuid>

class InputJsonReader;
class InputJsonWriter;

// A text shortcut: a spoken trigger that expands into a stored text.
struct InputSnippet
{
    QUuid id = QUuid::createUuid();
    QString trigger;
    QString expansion;
    qint64 revision = 0;

    bool operator==(const InputSnippet&) const = default;

    static InputSnippet decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
