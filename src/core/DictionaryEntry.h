#pragma once

#include <QStringList>
#include <QUuid>

class InputJsonReader;
class InputJsonWriter;

// One word of the personal dictionary, identified by its id.
struct DictionaryEntry
{
    QUuid id = QUuid::createUuid();
    QString term;
    QString languageTag = QStringLiteral("und");
    QStringList spokenForms;
    qint64 revision = 0;

    bool operator==(const DictionaryEntry&) const = default;

    static DictionaryEntry decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
