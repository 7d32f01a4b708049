/*
 * Checks the history's pure functions, which need no store: where an account's file lives, how
 * records turn into JSON and back, and how a list is renamed in or deleted from. Decoding accepts
 * an old mode name but refuses the whole text when one record is wrong. Rename and remove change
 * the caller's list in place and report through their return value whether, or how many, records
 * were affected.
 */
#include "translation/TranslationHistory.h"

#include "core/InputDecodingError.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The date ends in half a second, 1700000000.5 s after the epoch, so a round trip that dropped the
// fraction would fail. Records get different ids unless the caller passes one.
TranslationRecord translationHistoryTestRecord(const QString& title, const QUuid& id = QUuid::createUuid())
{
    return TranslationRecord{.id = id,
                             .date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, Qt::UTC),
                             .title = title,
                             .mode = TranslationMode::conversation,
                             .source = QStringLiteral("en"),
                             .target = QStringLiteral("de"),
                             .lines = {}};
}

QStringList titles(const QList<TranslationRecord>& records)
{
    QStringList result;
    for (const TranslationRecord& each : records) {
        result.append(each.title);
    }
    return result;
}

class TranslationHistoryLocation : public testing::Test
{
protected:
    QTemporaryDir home;
};

// The id is given in lower case with braces and must come out as an upper-case folder name without
// them. Without an account or a data folder there is no location at all.
TEST_F(TranslationHistoryLocation, IsTheAccountsFolderUnderTheUsersDataFolder)
{
    const QUuid user = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
    const std::optional<QUrl> url = TranslationHistory::location(user, home.path());
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toLocalFile(),
              home.path() + QStringLiteral("/Quibrel/Translations/0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D/history.json"));
    EXPECT_FALSE(TranslationHistory::location(std::nullopt, home.path()));
    EXPECT_FALSE(TranslationHistory::location(user, QString())) << "no data folder, no file";
}

// The keys are in alphabetical order and without spaces because the encoder's output is compared
// with this text byte for byte. The %1 is filled with the mode.
const QByteArray storedRecord =
    R"({"date":10.5,"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","lines":[],"mode":"%1","source":"en",)"
    R"("target":"de","title":"Call"})";

QByteArray history(const char* mode)
{
    // The detour through QString is for arg(), which QByteArray lacks. The brackets turn the one
    // record into a list.
    return "[" + QString::fromLatin1(storedRecord).arg(QLatin1String(mode)).toUtf8() + "]";
}

TEST(TranslationHistoryFile, ReadsTheOldBrowserModeAsAppAudioAndWritesItsCurrentName)
{
    const QList<TranslationRecord> records = TranslationHistory::decode(history("browser"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().mode, TranslationMode::systemAudio);
    const QByteArray written = TranslationHistory::encode(records);
    EXPECT_EQ(written, history("systemAudio"));
    EXPECT_EQ(TranslationHistory::decode(written), records);
}

// Ids are not required to be unique: two records share one here, and both must survive in their
// places.
TEST(TranslationHistoryFile, KeepsTheFileOrderAndDuplicates)
{
    const QUuid same = QUuid::createUuid();
    const QList<TranslationRecord> records{translationHistoryTestRecord("newest", same),
                                           translationHistoryTestRecord("older"),
                                           translationHistoryTestRecord("newest again", same)};
    EXPECT_EQ(TranslationHistory::decode(TranslationHistory::encode(records)), records);
    EXPECT_EQ(TranslationHistory::encode({}), "[]");
}

class TranslationHistoryUnreadable : public testing::TestWithParam<std::pair<const char*, QByteArray>>
{
};

// A single bad record makes decoding throw, so callers never get a partial list that they might
// save over the full file.
TEST_P(TranslationHistoryUnreadable, FailsAsAWhole)
{
    EXPECT_THROW(TranslationHistory::decode(GetParam().second), InputDecodingError);
}

// The cutShort case drops only the closing bracket. The unknownMode case strips brackets from two
// histories and joins them into one list, a valid "media" record followed by one with "Browser",
// whose capital B is enough to be refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TranslationHistoryUnreadable,
    testing::Values(std::pair{"cutShort", history("media").chopped(1)}, std::pair{"notJson", QByteArray("history")},
                    std::pair{"empty", QByteArray()}, std::pair{"objectNotList", QByteArray("{}")},
                    std::pair{"unknownMode",
                              "[" + history("media").mid(1).chopped(1) + "," + history("Browser").mid(1)},
                    std::pair{"missingKey", QByteArray(R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"}])")}),
    [](const auto& info) { return std::string(info.param.first); });

struct RenameCase
{
    const char* name;
    QString requested;
    // None: the rename does nothing.
    std::optional<QString> kept;
};

// Three emoji joined by two zero-width joiners: 3 * 2 + 2 = 8 UTF-16 units that are displayed as
// one character.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

class TranslationHistoryRename : public testing::TestWithParam<RenameCase>
{
};

// The second and third records share an id, and only the first match is renamed, so "twin" keeps
// its title. A refused rename returns false and leaves "before" in place.
TEST_P(TranslationHistoryRename, KeepsATrimmedTitleOfAtMost120Characters)
{
    const QUuid id = QUuid::createUuid();
    QList<TranslationRecord> records{translationHistoryTestRecord("other"), translationHistoryTestRecord("before", id),
                                     translationHistoryTestRecord("twin", id)};
    const bool renamed = TranslationHistory::rename(records, id, GetParam().requested);
    EXPECT_EQ(renamed, GetParam().kept.has_value());
    EXPECT_EQ(titles(records), (QStringList{"other", GetParam().kept.value_or("before"), "twin"}));
}

// The limit counts whole displayed characters, not UTF-16 units. In emojiCountsOne, 119 letters
// and the family make 120 characters although they take 127 units, and "bc" is cut. Likewise "e"
// with its accent is the 120th character and only "z" goes. In 130Keeps120, 125 + 5 letters are
// cut to the first 120.
INSTANTIATE_TEST_SUITE_P(
    Titles, TranslationHistoryRename,
    testing::Values(RenameCase{"blanksOnly", QStringLiteral(" \n\t\u3000 "), std::nullopt},
                    RenameCase{"empty", QString(), std::nullopt},
                    RenameCase{"trimmed", QStringLiteral("\n  Weekly sync \t\r\n"), QStringLiteral("Weekly sync")},
                    RenameCase{"innerBlanksStay", QStringLiteral("a  b\nc"), QStringLiteral("a  b\nc")},
                    RenameCase{"exactly120", QString(120, u'x'), QString(120, u'x')},
                    RenameCase{"130Keeps120", QString(125, u'y') + QStringLiteral("abcde"), QString(120, u'y')},
                    RenameCase{"emojiCountsOne", QString(119, u'a') + family + QStringLiteral("bc"),
                               QString(119, u'a') + family},
                    RenameCase{"combiningMarksStayWithTheirLetter", QString(119, u'a') + QStringLiteral("e\u0301z"),
                               QString(119, u'a') + QStringLiteral("e\u0301")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationHistoryEdits, RenameOfAnUnknownIdChangesNothing)
{
    QList<TranslationRecord> records{translationHistoryTestRecord("one"), translationHistoryTestRecord("two")};
    const QList<TranslationRecord> before = records;
    EXPECT_FALSE(TranslationHistory::rename(records, QUuid::createUuid(), QStringLiteral("New")));
    EXPECT_EQ(records, before);
}

// Unlike rename, which stops at the first match, remove takes out both "a" and "c" and returns 2.
// An unknown id returns 0 and leaves the list alone.
TEST(TranslationHistoryEdits, DeleteRemovesEveryRecordWithTheIdAndKeepsTheOrder)
{
    const QUuid id = QUuid::createUuid();
    QList<TranslationRecord> records{translationHistoryTestRecord("a", id), translationHistoryTestRecord("b"),
                                     translationHistoryTestRecord("c", id), translationHistoryTestRecord("d")};
    EXPECT_EQ(TranslationHistory::remove(records, id), 2);
    EXPECT_EQ(titles(records), (QStringList{"b", "d"}));
    EXPECT_EQ(TranslationHistory::remove(records, QUuid::createUuid()), 0);
    EXPECT_EQ(titles(records), (QStringList{"b", "d"}));
}

TEST(TranslationHistoryTexts, AreTheMessagesShownForTheFile)
{
    EXPECT_EQ(TranslationHistory::unreadableMessage(),
              QStringLiteral("Unable to read saved translations. Your existing file has been kept."));
    EXPECT_EQ(TranslationHistory::saveFailedMessage(),
              QStringLiteral("Unable to save this translation. You can still export it."));
}

} // namespace
