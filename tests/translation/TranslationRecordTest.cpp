/*
 * Checks how translation lines and records are read from JSON and written back, and what a record
 * built in code starts with. Two constants hold the stored form: the record constant embeds the
 * line constant, so both are exercised by the record tests. Failure cases parse a constant into a
 * QJsonObject, change one key, serialise it again and decode the result, which leaves that key as
 * the only difference from input known to decode. Write tests compare whole byte strings, or
 * single values where just one key matters.
 */
#include "translation/TranslationRecord.h"

#include "core/InputDecoder.h"
#include "core/InputEncoder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

template <typename T>
T decode(const QByteArray& json)
{
    return InputCoding::makeDecoder().decode<T>(json);
}

template <typename T>
QByteArray encode(const T& value)
{
    return InputCoding::makeEncoder().encode(value);
}

// Input that is not a JSON object yields an empty object here rather than an error, so a broken
// constant shows up later, in the test's own checks.
QJsonObject translationRecordTestObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Compared byte for byte with the encoder's output, so the sorted keys and the absence of
// whitespace are part of the expectation.
const QByteArray lineJson =
    R"({"end":2500,"final":true,"id":"task-7","language":"en","original":"Hello there","start":1200,)"
    R"("translated":"Hallo zusammen"})";

// Must stay below lineJson: constants of one file are initialised in order of definition, and this
// one copies the line's bytes.
const QByteArray recordJson = R"({"date":10.5,"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","lines":[)" + lineJson +
                              R"(],"mode":"conversation","source":"en","target":"de","title":"Standup"})";

TEST(TranslationLineCoding, ReadsAndWritesEveryKey)
{
    const auto line = decode<TranslationLine>(lineJson);
    // The parentheses around the expected value keep the macro from splitting its arguments at the
    // commas inside the braces.
    EXPECT_EQ(line, (TranslationLine{.id = "task-7",
                                     .start = 1200,
                                     .end = 2500,
                                     .original = "Hello there",
                                     .translated = "Hallo zusammen",
                                     .language = "en",
                                     .final = true}));
    EXPECT_EQ(encode(line), lineJson);
}

TEST(TranslationLineCoding, KeepsWhatTheServiceSentUnvalidated)
{
    // Empty texts, a negative start and an end before the start (-900 against -40) must all
    // survive the round trip.
    const TranslationLine odd{.id = "", .start = -40, .end = -900, .original = "", .translated = "", .language = ""};
    EXPECT_EQ(decode<TranslationLine>(encode(odd)), odd);
}

TEST(TranslationLineCoding, IgnoresUnknownKeys)
{
    QJsonObject extra = translationRecordTestObject(lineJson);
    extra.insert(QStringLiteral("speaker"), 2);
    // Differs from the real key only in case and carries the opposite value, so a lookup ignoring
    // case could turn the line's true into false.
    extra.insert(QStringLiteral("Final"), false);
    EXPECT_EQ(decode<TranslationLine>(compact(extra)), decode<TranslationLine>(lineJson));
}

class TranslationLineMissingKey : public testing::TestWithParam<const char*>
{
};

TEST_P(TranslationLineMissingKey, FailsToRead)
{
    QJsonObject line = translationRecordTestObject(lineJson);
    line.remove(QString::fromUtf8(GetParam()));
    // Caught by hand instead of with EXPECT_THROW because the error's path must also name the
    // removed key.
    try {
        decode<TranslationLine>(compact(line));
        FAIL() << "read a line without " << GetParam();
    } catch (const InputDecodingError& error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam()));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, TranslationLineMissingKey,
                         testing::Values("id", "start", "end", "original", "translated", "language", "final"));

struct WrongType
{
    const char* key;
    QJsonValue value;
};

class TranslationLineWrongType : public testing::TestWithParam<WrongType>
{
};

TEST_P(TranslationLineWrongType, FailsToRead)
{
    QJsonObject line = translationRecordTestObject(lineJson);
    line.insert(QString::fromUtf8(GetParam().key), GetParam().value);
    EXPECT_THROW(decode<TranslationLine>(compact(line)), InputDecodingError);
}

// Nothing is converted: 1.5 is not cut to an integer, a numeric string is not parsed, 1 does not
// count as true, and null does not become zero or an empty text.
INSTANTIATE_TEST_SUITE_P(Values, TranslationLineWrongType,
                         testing::Values(WrongType{"start", 1.5}, WrongType{"start", QStringLiteral("1200")},
                                         WrongType{"end", QJsonValue::Null}, WrongType{"final", 1},
                                         WrongType{"final", QStringLiteral("true")}, WrongType{"id", 7},
                                         WrongType{"language", QJsonValue::Null}));

TEST(TranslationLine, LinesDifferingOnlyInFinalAreNotEqual)
{
    const auto line = decode<TranslationLine>(lineJson);
    TranslationLine open = line;
    open.final = false;
    EXPECT_NE(open, line);
}

TEST(TranslationRecordCoding, ReadsTheStoredForm)
{
    const auto record = decode<TranslationRecord>(recordJson);
    // The stored id is in upper case and this one in lower case; both parse to the same QUuid.
    EXPECT_EQ(record.id, QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")));
    // The stored 10.5 is seconds after midnight UTC on 1 January 2001, hence 10 s and 500 ms.
    EXPECT_EQ(record.date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10, 500), Qt::UTC));
    EXPECT_EQ(record.title, QStringLiteral("Standup"));
    EXPECT_EQ(record.mode, TranslationMode::conversation);
    EXPECT_EQ(record.source, QStringLiteral("en"));
    EXPECT_EQ(record.target, QStringLiteral("de"));
    ASSERT_EQ(record.lines.size(), 1);
    EXPECT_EQ(record.lines.first(), decode<TranslationLine>(lineJson));
}

TEST(TranslationRecordCoding, WritesTheStoredForm)
{
    EXPECT_EQ(encode(decode<TranslationRecord>(recordJson)), recordJson);
}

TEST(TranslationRecordCoding, DatesCountFromTheReferenceDate)
{
    TranslationRecord record;
    record.date = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    const QJsonObject stored = translationRecordTestObject(encode(record));
    // Both numbers are Unix seconds: noon on 1 March 2024 less the start of 2001 gives 730987200.
    EXPECT_EQ(stored.value(QStringLiteral("date")).toDouble(), 1709294400.0 - 978307200.0);
    // Dates before the reference date are negative.
    record.date = QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 250), Qt::UTC);
    // 23:59:59.250 is 0.75 s before the reference midnight. The fraction is exact in binary, so
    // comparing doubles for equality holds.
    EXPECT_EQ(translationRecordTestObject(encode(record)).value(QStringLiteral("date")).toDouble(), -0.75);
    EXPECT_EQ(decode<TranslationRecord>(encode(record)).date, record.date);
}

// The mapping goes one way: once such a record is saved again, the old mode name is gone.
TEST(TranslationRecordCoding, LegacyBrowserModeIsWrittenBackAsSystemAudio)
{
    QJsonObject stored = translationRecordTestObject(recordJson);
    stored.insert(QStringLiteral("mode"), QStringLiteral("browser"));
    const auto record = decode<TranslationRecord>(compact(stored));
    EXPECT_EQ(record.mode, TranslationMode::systemAudio);
    EXPECT_EQ(translationRecordTestObject(encode(record)).value(QStringLiteral("mode")),
              QJsonValue(QStringLiteral("systemAudio")));
}

TEST(TranslationRecordCoding, EmptyLinesReadAsNoLines)
{
    QJsonObject stored = translationRecordTestObject(recordJson);
    // An empty array is valid, whereas a record without the key fails to read.
    stored.insert(QStringLiteral("lines"), QJsonArray());
    EXPECT_TRUE(decode<TranslationRecord>(compact(stored)).lines.isEmpty());
}

class TranslationRecordMissingKey : public testing::TestWithParam<const char*>
{
};

TEST_P(TranslationRecordMissingKey, FailsToRead)
{
    QJsonObject stored = translationRecordTestObject(recordJson);
    stored.remove(QString::fromUtf8(GetParam()));
    EXPECT_THROW(decode<TranslationRecord>(compact(stored)), InputDecodingError);
}

INSTANTIATE_TEST_SUITE_P(Keys, TranslationRecordMissingKey,
                         testing::Values("id", "date", "title", "mode", "source", "target", "lines"));

TEST(TranslationRecordCoding, KeysMatchExactly)
{
    QJsonObject stored = translationRecordTestObject(recordJson);
    // Moves the value to a key differing only in case, so the title is still present but must not
    // be found.
    stored.insert(QStringLiteral("Title"), stored.take(QStringLiteral("title")));
    EXPECT_THROW(decode<TranslationRecord>(compact(stored)), InputDecodingError);
}

TEST(TranslationRecordCoding, OneRecordWithAnUnknownModeFailsTheWholeList)
{
    QJsonObject unknown = translationRecordTestObject(recordJson);
    unknown.insert(QStringLiteral("mode"), QStringLiteral("radio"));
    // The second record keeps valid values elsewhere, which leaves the mode as the only reason to
    // fail.
    unknown.insert(QStringLiteral("id"), QStringLiteral("11111111-2222-4333-8444-555555555555"));
    const QByteArray list = "[" + recordJson + "," + compact(unknown) + "]";
    try {
        decode<QList<TranslationRecord>>(list);
        FAIL() << "read a list holding an unknown mode";
    } catch (const InputDecodingError& error) {
        EXPECT_EQ(error.problem(), QStringLiteral("Unknown translation mode"));
        // Indexes count from zero, so [1] is the second record; the valid first one is not
        // returned on its own.
        EXPECT_EQ(error.path(), QStringLiteral("[1].mode"));
    }
}

TEST(TranslationRecord, NewRecordsGetAFreshIdAndTheCurrentTime)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Leaves out id and date so that their defaults fill them in.
    const TranslationRecord first{
        .title = "A", .mode = TranslationMode::media, .source = "en", .target = "fr", .lines = {}};
    // Same contents as the first, so only the generated id can tell them apart.
    const TranslationRecord second = {
        .title = "A", .mode = TranslationMode::media, .source = "en", .target = "fr", .lines = {}};
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    // Both bounds are inclusive because the clock readings may fall in the same millisecond.
    EXPECT_GE(first.date, before);
    EXPECT_LE(first.date, QDateTime::currentDateTimeUtc());
}

} // namespace
