/*
 * Checks how the history records are decoded from JSON: pages with their entries, a single detail,
 * and the result of clearing. Small JSON samples pass through one decode helper, and the tests
 * look either at the fields read or for a decoding error when a required key is missing, null or
 * of the wrong type. Keys that no record knows are ignored. An entry keeps its creation time as
 * text, so a bad time doesn't fail the page; it is interpreted later by createdDate(), which falls
 * back to a fixed, very old date.
 */
#include "core/HistoryClearResult.h"
#include "core/InputDecoder.h"
#include "core/InputDecodingError.h"
#include "core/InputEnvelope.h"
#include "core/InputHistoryDetail.h"
#include "core/InputHistoryPage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// T can't be deduced from the JSON, so each caller names the record it expects.
template <typename T>
T decode(const QByteArray& json)
{
    return InputCoding::makeDecoder().decode<T>(json);
}

// Spelled in lower case while the JSON samples use upper case, so the comparisons also show that
// the case of an id doesn't matter.
const QUuid firstId = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));

// A QByteArray rather than a plain literal, so that the page samples can be joined around it with
// +.
const QByteArray entryJson =
    R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","created_at":"2025-03-01T09:30:00Z","preview":"Hello"})";

// One page text with its expected outcome. The two nested optionals of the cursor separate three
// results: a refused page, a page without a cursor, and a page with one.
struct PageCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold no
    // spaces or punctuation.
    const char* name;
    QByteArray json;
    // None: the page must fail to decode.
    std::optional<std::optional<QString>> cursor;
    // Rows that leave this out expect an empty page.
    qsizetype items = 0;
};

class InputHistoryPageDecoding : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(InputHistoryPageDecoding, ReadsOrRefusesThePage)
{
    const auto& c = GetParam();
    // Tests the outer optional alone. A row with std::optional<QString>() has a filled outer and
    // an empty inner one, so it goes on to the checks below and expects no cursor.
    if (!c.cursor) {
        EXPECT_THROW(decode<InputHistoryPage>(c.json), InputDecodingError);
        return;
    }
    const auto page = decode<InputHistoryPage>(c.json);
    EXPECT_EQ(page.nextCursor, *c.cursor);
    EXPECT_EQ(page.items.size(), c.items);
    // Each row that decodes must therefore carry "ct" as its clear token.
    EXPECT_EQ(page.clearToken, QStringLiteral("ct"));
}

// The failing rows each leave out or spoil one required part, so a failure points to that part.
// The cursor isn't required: it may be absent, or null, even though has_more must be there.
INSTANTIATE_TEST_SUITE_P(
    Pages, InputHistoryPageDecoding,
    ::testing::Values(
        PageCase{"FirstPageWithoutCursor", R"({"items":[)" + entryJson + R"(],"has_more":false,"clear_token":"ct"})",
                 std::optional<QString>(), 1},
        PageCase{"NullCursorIsNone", R"({"items":[],"has_more":false,"next_cursor":null,"clear_token":"ct"})",
                 std::optional<QString>()},
        PageCase{"CursorKept", R"({"items":[],"has_more":true,"next_cursor":"c&2","clear_token":"ct"})",
                 std::optional<QString>(QStringLiteral("c&2"))},
        PageCase{"ExtraKeysIgnored",
                 R"({"items":[],"has_more":true,"next_cursor":"n","clear_token":"ct","total":7,"x":{"y":[1]}})",
                 std::optional<QString>(QStringLiteral("n"))},
        PageCase{"CamelCaseKeysMatchToo", R"({"items":[],"hasMore":false,"nextCursor":"n","clearToken":"ct"})",
                 std::optional<QString>(QStringLiteral("n"))},
        PageCase{"WithoutHasMoreFails", R"({"items":[],"clear_token":"ct"})", std::nullopt},
        PageCase{"LaterPageWithoutClearTokenFails",
                 R"({"items":[)" + entryJson + R"(],"has_more":true,"next_cursor":"n"})", std::nullopt},
        PageCase{"LaterPageWithoutHasMoreFails",
                 R"({"items":[)" + entryJson + R"(],"next_cursor":"n","clear_token":"ct"})", std::nullopt},
        PageCase{"WithoutItemsFails", R"({"has_more":false,"clear_token":"ct"})", std::nullopt},
        PageCase{"NullClearTokenFails", R"({"items":[],"has_more":false,"clear_token":null})", std::nullopt},
        PageCase{"EntryWithoutPreviewFails",
                 R"({"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","created_at":"x"}],)"
                 R"("has_more":false,"clear_token":"ct"})",
                 std::nullopt},
        PageCase{"EntryWithBadIdFails",
                 R"({"items":[{"id":"7","created_at":"x","preview":""}],"has_more":false,"clear_token":"ct"})",
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputHistoryPageDecoding, ReadsEntriesInTheServiceOrderFromTheEnvelope)
{
    // The page sits under "data", as the envelope expects; .data unwraps it.
    const auto page =
        decode<InputEnvelope<InputHistoryPage>>(
            R"({"data":{"items":[)" + entryJson +
            R"(,{"id":"3b241101-e2bb-4255-8caf-4136c566a962","created_at":"later","preview":"<b>x</b>"}],)"
            R"("has_more":true,"next_cursor":"abc","clear_token":"ct"}})")
            .data;
    ASSERT_EQ(page.items.size(), 2);
    // Compares id, creation text and preview together. The second entry's creation text is
    // "later", which is no time, and the page still decodes because the text is taken as it is.
    EXPECT_EQ(page.items[0],
              (InputHistoryItem{firstId, QStringLiteral("2025-03-01T09:30:00Z"), QStringLiteral("Hello")}));
    EXPECT_EQ(page.items[1].id, QUuid::fromString(QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962")));
    // Markup in a preview arrives unchanged; decoding neither strips nor escapes it.
    EXPECT_EQ(page.items[1].preview, QStringLiteral("<b>x</b>"));
    EXPECT_TRUE(page.hasMore);
}

// Holds every key of a detail plus an unknown one. The tests below cut and change it by exact
// text, so a change of spacing or values here must be repeated there.
const QByteArray detailJson = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","input_text":"typed",)"
                              R"("transcript":"spoken","text":"Finished.","custom_prompt":"Brief","extra":1})";

TEST(InputHistoryDetailDecoding, ReadsEveryFieldAndIgnoresExtraKeys)
{
    const auto detail = decode<InputHistoryDetail>(detailJson);
    EXPECT_EQ(detail.id, firstId);
    EXPECT_EQ(detail.inputText, QStringLiteral("typed"));
    EXPECT_EQ(detail.transcript, QStringLiteral("spoken"));
    EXPECT_EQ(detail.text, QStringLiteral("Finished."));
    EXPECT_EQ(detail.customPrompt, QStringLiteral("Brief"));
}

TEST(InputHistoryDetailDecoding, InputTextAbsentOrNullIsNone)
{
    QByteArray absent = detailJson;
    // Removes the key, its value and the comma after it, which leaves valid JSON. If the pattern
    // no longer matched, nothing would be replaced and the check below would see "typed".
    absent.replace(R"("input_text":"typed",)", "");
    EXPECT_EQ(decode<InputHistoryDetail>(absent).inputText, std::nullopt);
    QByteArray null = detailJson;
    // The quotes belong to the pattern, so the value becomes a bare null and not the text "null".
    null.replace(R"("typed")", "null");
    EXPECT_EQ(decode<InputHistoryDetail>(null).inputText, std::nullopt);
}

class InputHistoryDetailRequiredKey : public ::testing::TestWithParam<const char*>
{
};

TEST_P(InputHistoryDetailRequiredKey, MissingOrNullFails)
{
    const QString key = QLatin1String(GetParam());
    // Edits the parsed object rather than the text, so one test body can remove any key wherever
    // it stands.
    QJsonObject object = InputDecoder::parse(detailJson).toObject();
    object.remove(key);
    EXPECT_THROW(decode<InputHistoryDetail>(QJsonDocument(object).toJson()), InputDecodingError) << GetParam();
    // Puts the removed key back with null, so both ways of lacking a value are tried on an
    // otherwise complete detail.
    object.insert(key, QJsonValue::Null);
    EXPECT_THROW(decode<InputHistoryDetail>(QJsonDocument(object).toJson()), InputDecodingError) << GetParam();
}

// input_text is missing here on purpose: it may be absent or null, as the test above shows.
INSTANTIATE_TEST_SUITE_P(Keys, InputHistoryDetailRequiredKey,
                         ::testing::Values("id", "transcript", "text", "custom_prompt"));

// A count of deleted entries may come along but doesn't stand in for has_more, and the text "yes"
// isn't taken as a boolean.
TEST(HistoryClearResultDecoding, ReadsHasMoreAndRequiresIt)
{
    EXPECT_TRUE(decode<HistoryClearResult>(R"({"has_more":true,"deleted":20})").hasMore);
    EXPECT_FALSE(decode<HistoryClearResult>(R"({"has_more":false})").hasMore);
    EXPECT_THROW(decode<HistoryClearResult>(R"({"deleted":20})"), InputDecodingError);
    EXPECT_THROW(decode<HistoryClearResult>(R"({"has_more":"yes"})"), InputDecodingError);
}

// A creation text and the instant it should give, in milliseconds since 1970 UTC.
struct CreatedCase
{
    const char* text;
    // None: the distant past.
    std::optional<qint64> msecsSinceEpoch;
};

class InputHistoryCreatedDate : public ::testing::TestWithParam<CreatedCase>
{
};

TEST_P(InputHistoryCreatedDate, ReadsInternetTimesAndElseTheDistantPast)
{
    const auto& c = GetParam();
    // Built directly, without decoding, since the text is interpreted only when createdDate() is
    // called.
    const InputHistoryItem item{firstId, QString::fromLatin1(c.text), QString()};
    const QDateTime date = item.createdDate();
    if (c.msecsSinceEpoch) {
        EXPECT_EQ(date.toMSecsSinceEpoch(), *c.msecsSinceEpoch) << c.text;
    } else {
        EXPECT_EQ(date, InputHistoryItem::distantPast()) << c.text;
    }
}

// 09:30 at +01:00 is 08:30 UTC, so its value is 3600000 below that of 09:30Z, and the fraction
// .250 adds 250. A time without an offset names no definite instant and gets the fallback, like a
// bare date.
INSTANTIATE_TEST_SUITE_P(Texts, InputHistoryCreatedDate,
                         ::testing::Values(CreatedCase{"2025-03-01T09:30:00.250Z", 1740821400250},
                                           CreatedCase{"2025-03-01T09:30:00+01:00", 1740817800000},
                                           CreatedCase{"2025-03-01T09:30:00Z", 1740821400000},
                                           CreatedCase{"2025-03-01T09:30:00", std::nullopt},
                                           CreatedCase{"2025-03-01", std::nullopt},
                                           CreatedCase{"yesterday", std::nullopt}, CreatedCase{"", std::nullopt}));

TEST(InputHistoryCreatedDate, TheDistantPastIsTheFirstDayOfYearOneAndOlderThanAnyEntry)
{
    const QDateTime past = InputHistoryItem::distantPast();
    // Converted to UTC first, because date() and time() answer in the value's own time zone and
    // could show another day.
    EXPECT_EQ(past.toUTC().date(), QDate(1, 1, 1));
    EXPECT_EQ(past.toUTC().time(), QTime(0, 0));
    // This entry lies at 0 milliseconds, so the fallback must lie before 1970 to sort behind it.
    const InputHistoryItem oldest{firstId, QStringLiteral("1970-01-01T00:00:00Z"), QString()};
    EXPECT_LT(past, oldest.createdDate());
}

} // namespace
