#pragma once

#include "core/TranslationMode.h"
#include "translation/TranslationLine.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

// One saved translation session; its identity is `id`. A new record gets a fresh id and the current
// time unless they are given.
struct TranslationRecord
{
    QUuid id = QUuid::createUuid();
    // When the record was first saved.
    QDateTime date = QDateTime::currentDateTimeUtc();
    QString title;
    TranslationMode mode = TranslationMode::microphone;
    // Language tags of the spoken language the user chose and of the translation.
    QString source;
    QString target;
    // The transcript's lines in display order.
    QList<TranslationLine> lines;

    // Every key is required; other keys are ignored. The id is upper-case UUID text, the date a
    // number of seconds (with fraction) since 2001-01-01 00:00:00 UTC, the reference date of the
    // saved history.
    static TranslationRecord decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

    friend bool operator==(const TranslationRecord&, const TranslationRecord&) = default;
};
