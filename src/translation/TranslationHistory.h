#pragma once

#include "translation/TranslationRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// The saved translations of one account: the file they live in, its form, and the changes the user
// makes to the list (renaming, deleting). The file is one JSON array of records, newest first, in the
// user's data folder (the composition root names it) under "Quibrel/Translations/" + the account's
// upper-case UUID + "/history.json".
class TranslationHistory
{
public:
    TranslationHistory() = delete;

    static constexpr int maximumTitleLength = 120;

    // The account's history file under `dataFolder`; none without an account or a data folder.
    static std::optional<QUrl> location(const std::optional<QUuid>& userID, const QString& dataFolder);

    // The records of a history file, in file order. Throws InputDecodingError when the text is no JSON
    // array of records, including one record with an unknown mode or a missing key: one bad record
    // makes the whole file unreadable, so that it is kept rather than rewritten without it. The mode
    // "browser" of earlier versions reads as systemAudio.
    static QList<TranslationRecord> decode(QByteArrayView text);
    // The file's text for the records; every mode under its current name.
    static QByteArray encode(const QList<TranslationRecord>& records);

    // The records of `newer` (those committed while the saved ones were being read), then the saved
    // ones that `newer` does not hold, each list in its own order.
    static QList<TranslationRecord> merged(QList<TranslationRecord> newer, const QList<TranslationRecord>& saved);

    // The title a rename gives: trimmed of white space and line breaks at both ends, then cut to its
    // first 120 user-perceived characters (an emoji sequence counts one). None when nothing is left.
    static std::optional<QString> titleForRename(const QString& requested);
    // Gives the first record with `id` the title of titleForRename. False when there is no such title
    // or no such record, and the list is unchanged.
    static bool rename(QList<TranslationRecord>& records, const QUuid& id, const QString& title);
    // Removes every record with `id`, keeping the others in order; how many went.
    static qsizetype remove(QList<TranslationRecord>& records, const QUuid& id);

    // "Unable to read saved translations. Your existing file has been kept."
    static QString unreadableMessage();
    // "Unable to save this translation. You can still export it."
    static QString saveFailedMessage();
};
