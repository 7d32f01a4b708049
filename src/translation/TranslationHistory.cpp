#include "translation/TranslationHistory.h"

#include "core/InputCoding.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/TranslationTexts.h"
#include "core/UuidText.h"
#include "store/PerceivedText.h"

#include <QSet>

#include <algorithm>

std::optional<QUrl> TranslationHistory::location(const std::optional<QUuid>& userID, const QString& dataFolder)
{
    if (!userID || dataFolder.isEmpty()) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(dataFolder + QStringLiteral("/Quibrel/Translations/") + UuidText::format(*userID) +
                               QStringLiteral("/history.json"));
}

QList<TranslationRecord> TranslationHistory::decode(QByteArrayView text)
{
    return InputCoding::makeDecoder().decode<QList<TranslationRecord>>(text);
}

QByteArray TranslationHistory::encode(const QList<TranslationRecord>& records)
{
    return InputCoding::makeEncoder().encode(records);
}

QList<TranslationRecord> TranslationHistory::merged(QList<TranslationRecord> newer,
                                                    const QList<TranslationRecord>& saved)
{
    if (newer.isEmpty()) {
        return saved;
    }
    QSet<QUuid> held;
    for (const TranslationRecord& record : std::as_const(newer)) {
        held.insert(record.id);
    }
    for (const TranslationRecord& record : saved) {
        if (!held.contains(record.id)) {
            newer.append(record);
        }
    }
    return newer;
}

std::optional<QString> TranslationHistory::titleForRename(const QString& requested)
{
    const QString trimmed = requested.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return PerceivedText::firstCharacters(trimmed, maximumTitleLength);
}

bool TranslationHistory::rename(QList<TranslationRecord>& records, const QUuid& id, const QString& title)
{
    const std::optional<QString> newTitle = titleForRename(title);
    if (!newTitle) {
        return false;
    }
    const auto record =
        std::find_if(records.begin(), records.end(), [&id](const TranslationRecord& each) { return each.id == id; });
    if (record == records.end()) {
        return false;
    }
    record->title = *newTitle;
    return true;
}

qsizetype TranslationHistory::remove(QList<TranslationRecord>& records, const QUuid& id)
{
    return records.removeIf([&id](const TranslationRecord& each) { return each.id == id; });
}

QString TranslationHistory::unreadableMessage()
{
    return TranslationTexts::localized(
        QT_TRANSLATE_NOOP("Translation", "Unable to read saved translations. Your existing file has been kept."));
}

QString TranslationHistory::saveFailedMessage()
{
    return TranslationTexts::localized(
        QT_TRANSLATE_NOOP("Translation", "Unable to save this translation. You can still export it."));
}
