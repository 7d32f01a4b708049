/*
 * Checks that the input records are written to and read from JSON exactly as the service format
 * needs, and that the rules built into them hold. Records pass through the shared encoder and
 * decoder; written bytes are compared literally, with keys sorted, and read errors must name the
 * path of the offending value. Alongside the coding, the tests cover recent languages, the context
 * window around the cursor, job status and expiry, and the capability check. Many cases take one
 * valid JSON text and change a single place, so that only that change can explain the result.
 */
#include "core/CreateInputJob.h"
#include "core/DictionaryEntry.h"
#include "core/EmptyInputResponse.h"
#include "core/InputCapabilities.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/InputEnvelope.h"
#include "core/InputJob.h"
#include "core/InputPage.h"
#include "core/InputPreferences.h"
#include "core/InputSnippet.h"

#include <gtest/gtest.h>

namespace {

// Used both as the expected output and as valid input. It is compact and sorted by key, and it has
// no save_history. The tests edit it with QByteArray::replace, which silently changes nothing when
// the search text is not found, so a change of spelling here must be carried into those patterns.
const QByteArray defaultPreferencesJson =
    R"({"autocorrect":false,"custom_prompt":"","favorite_languages":["en","zh-Hans","ja"],"haptics":true,)"
    R"("input_language_hints":[],"interaction_sounds":true,"onboarding_completed":false,)"
    R"("output":{"language":{"kind":"preserve"}},"recent_languages":[],"session_timeout_seconds":300,"show_qwerty":true})";

// Makes a new decoder for each call, so no state passes between cases. Invalid input surfaces as
// InputDecodingError.
template <typename T>
T decodeRecord(const QByteArray& json)
{
    return InputCoding::makeDecoder().decode<T>(json);
}

template <typename T>
QByteArray encode(const T& value)
{
    return InputCoding::makeEncoder().encode(value);
}

TEST(InputPreferencesCoding, DefaultWritesExactly)
{
    EXPECT_EQ(encode(InputPreferences::defaultValue()), defaultPreferencesJson);
}

TEST(InputPreferencesCoding, SaveHistoryFalseIsWrittenInItsSortedPlace)
{
    InputPreferences preferences;
    preferences.setSaveHistory(false);
    QByteArray expected = defaultPreferencesJson;
    // "save_history" sorts before "session_timeout_seconds" because 'a' comes before 'e', which
    // fixes its place after "recent_languages".
    expected.replace(R"("session_timeout_seconds")", R"("save_history":false,"session_timeout_seconds")");
    EXPECT_EQ(encode(preferences), expected);
}

TEST(InputPreferencesCoding, SaveHistoryReadsTrueWhenAbsent)
{
    EXPECT_TRUE(decodeRecord<InputPreferences>(defaultPreferencesJson).saveHistory());
    QByteArray withFalse = defaultPreferencesJson;
    // The key is placed ahead of "haptics", out of sorted order, so this also shows that reading
    // does not depend on key order.
    withFalse.replace(R"("haptics")", R"("save_history":false,"haptics")");
    const auto read = decodeRecord<InputPreferences>(withFalse);
    EXPECT_FALSE(read.saveHistory());
    // The stored field is optional and keeps an explicit choice apart from a missing one;
    // saveHistory() turns the missing one into true.
    EXPECT_EQ(read.savedHistoryPreference, std::optional<bool>(false));
}

TEST(InputPreferencesCoding, RoundTripKeepsEveryField)
{
    // The fields set here move away from their defaults, so a value lost in writing or reading
    // would show up as a difference. setOutput also fills the recent languages.
    InputPreferences p;
    p.customPrompt = QStringLiteral("Be brief. ✓");
    p.setOutput(QStringLiteral("target"), QStringLiteral("de"));
    p.inputLanguageHints = {QStringLiteral("fr")};
    p.showQwerty = false;
    p.sessionTimeoutSeconds = 45;
    p.setSaveHistory(true);
    EXPECT_EQ(decodeRecord<InputPreferences>(encode(p)), p);
}

class MissingPreferencesKeyTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MissingPreferencesKeyTest, FailsNamingTheKey)
{
    QJsonObject object = QJsonDocument::fromJson(defaultPreferencesJson).object();
    // Removing one key from an otherwise valid document leaves a single possible cause for the
    // failure.
    object.remove(QLatin1String(GetParam()));
    try {
        decodeRecord<InputPreferences>(QJsonDocument(object).toJson());
        FAIL() << "read without " << GetParam();
    } catch (const InputDecodingError& error) {
        // For a key at the top level the path is just the key's name, with no prefix.
        EXPECT_EQ(error.path(), QLatin1String(GetParam()));
    }
}

INSTANTIATE_TEST_SUITE_P(RequiredKeys, MissingPreferencesKeyTest,
                         ::testing::Values("haptics", "custom_prompt", "output", "favorite_languages",
                                           "session_timeout_seconds", "onboarding_completed"));

TEST(InputPreferencesCoding, WrongNestedTypeNamesThePath)
{
    QByteArray json = defaultPreferencesJson;
    // Puts a number where a string belongs. Numbers are not converted to text, and the error gives
    // the full dotted path down to the value.
    json.replace(R"({"kind":"preserve"})", R"({"kind":7})");
    try {
        decodeRecord<InputPreferences>(json);
        FAIL();
    } catch (const InputDecodingError& error) {
        EXPECT_EQ(error.path(), QStringLiteral("output.language.kind"));
    }
}

struct SetOutputCase
{
    const char* name;
    QStringList recentBefore;
    QString kind;
    std::optional<QString> tag;
    QStringList recentAfter;
};

class SetOutputTest : public ::testing::TestWithParam<SetOutputCase>
{
};

TEST_P(SetOutputTest, UpdatesRecentLanguages)
{
    const auto& c = GetParam();
    InputPreferences p;
    p.recentLanguages = c.recentBefore;
    // One call does two things: it sets the output language and updates the recent languages, and
    // both are checked below.
    p.setOutput(c.kind, c.tag);
    EXPECT_EQ(p.output.language, (OutputLanguage{c.kind, c.tag}));
    EXPECT_EQ(p.recentLanguages, c.recentAfter);
}

// A target tag moves to the front, its earlier occurrence is removed and the list is cut to four.
// From fr, de, ja, es, it, choosing de gives de, fr, ja, es, and "it" drops off the end. With
// "preserve" there is no tag to remember, so the list stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetOutputTest,
    ::testing::Values(SetOutputCase{"MovesToFrontAndCutsToFour",
                                    {"fr", "de", "ja", "es", "it"},
                                    "target",
                                    QStringLiteral("de"),
                                    {"de", "fr", "ja", "es"}},
                      SetOutputCase{"PreserveLeavesRecentAlone", {"fr", "de"}, "preserve", std::nullopt, {"fr", "de"}},
                      SetOutputCase{"AlreadyFirstOnlyCuts",
                                    {"de", "fr", "ja", "es", "it"},
                                    "target",
                                    QStringLiteral("de"),
                                    {"de", "fr", "ja", "es"}},
                      SetOutputCase{"NewTagOnEmpty", {}, "target", QStringLiteral("ko"), {"ko"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreateInputJobCoding, AudioJobWritesSortedKeysAndUpperCaseIds)
{
    const QUuid id = QUuid::fromString(QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962"));
    // No text means that the job is for audio. The id goes in as lower case and must come out as
    // upper case, and the empty context is still written with both of its keys.
    const CreateInputJob job(id, std::nullopt, PreferencesResource::defaultValue(), InputContext());
    EXPECT_EQ(encode(job), QByteArray(R"({"client":{"platform":"ios","surface":"keyboard","version":"1"},)"
                                      R"("client_request_id":"3B241101-E2BB-4255-8CAF-4136C566A962",)"
                                      R"("context":{"following_text":"","preceding_text":""},)"
                                      R"("input":{"kind":"audio","part":"audio"},"input_language_hints":[],)"
                                      R"("output":{"language":{"kind":"preserve"}}})"));
}

TEST(CreateInputJobCoding, EmptyTextIsStillATextSource)
{
    // QString() here is an optional that holds a value, unlike std::nullopt, so the job gets a
    // text source rather than an audio one.
    const CreateInputJob job(QUuid::createUuid(), QString(), PreferencesResource::defaultValue(), InputContext());
    EXPECT_EQ(job.input, CreateInputJob::Source::fromText(QString()));
    // The id is random, so the output cannot be compared byte for byte; only the keys of the input
    // object are checked. The text key must be there even though its value is empty.
    const QJsonObject input = QJsonDocument::fromJson(encode(job)).object().value(QStringLiteral("input")).toObject();
    EXPECT_EQ(input.keys(), (QStringList{QStringLiteral("kind"), QStringLiteral("text")}));
}

TEST(CreateInputJobCoding, TakesOutputAndHintsFromPreferences)
{
    PreferencesResource resource;
    resource.preferences.setOutput(QStringLiteral("target"), QStringLiteral("ja"));
    resource.preferences.inputLanguageHints = {QStringLiteral("en"), QStringLiteral("de")};
    // The job copies output and hints from the preferences inside the resource, so the caller does
    // not pass them separately.
    const CreateInputJob job(QUuid::createUuid(), std::nullopt, resource, InputContext());
    EXPECT_EQ(job.output.language, OutputLanguage::target(QStringLiteral("ja")));
    EXPECT_EQ(job.inputLanguageHints, resource.preferences.inputLanguageHints);
    EXPECT_EQ(decodeRecord<CreateInputJob>(encode(job)), job);
}

TEST(InputContextWindows, KeepsLastAndFirstFiveHundredCharacters)
{
    // 1200 characters before the cursor: the window keeps the 500 nearest to it, which are exactly
    // the b's, and drops all 700 a's. The 80 characters after the cursor are within the limit and
    // stay whole.
    const QString before = QString(700, u'a') + QString(500, u'b');
    const QString after(80, u'c');
    const InputContext context(before, after);
    EXPECT_EQ(context.precedingText, QString(500, u'b'));
    EXPECT_EQ(context.followingText, after);
    // Exactly 500 characters is still within the window, so nothing is cut.
    EXPECT_EQ(InputContext(QString(500, u'x'), QString()).precedingText, QString(500, u'x'));
}

TEST(InputContextWindows, CountsUserPerceivedCharacters)
{
    // A family emoji is several code points and a dozen UTF-16 units, but one character.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    QString before;
    // One more than the limit, so exactly one whole emoji has to go.
    for (int i = 0; i < 501; ++i) {
        before += family;
    }
    // The letter e and its combining accent are two code units but one character, so together with
    // 499 z's they make 500, and "tail" falls outside the window.
    const InputContext context(before, QStringLiteral("e\u0301") + QString(499, u'z') + QStringLiteral("tail"));
    // Skipping the first family leaves 500 intact ones. Counting UTF-16 units instead would keep
    // far fewer and could cut through the middle of an emoji.
    EXPECT_EQ(context.precedingText, before.sliced(family.size()));
    EXPECT_EQ(context.followingText, QStringLiteral("e\u0301") + QString(499, u'z'));
}

// The smallest job used here, without any of the optional fields. The status "queued" is not one
// of the three final ones tested below.
const QByteArray jobJson =
    R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","client_request_id":"3B241101-E2BB-4255-8CAF-4136C566A962",)"
    R"("status":"queued","revision":3,"result_expired":false})";

TEST(InputJobCoding, UnknownStatusReadsAndIsNotTerminal)
{
    const auto job = decodeRecord<InputJob>(jobJson);
    EXPECT_EQ(job.status, QStringLiteral("queued"));
    EXPECT_FALSE(job.isTerminal());
    // These three values alone are tried as final; a status that is not recognized reads normally
    // and leaves the job open.
    for (const char* status : {"succeeded", "failed", "cancelled"}) {
        InputJob terminal = job;
        terminal.status = QString::fromLatin1(status);
        EXPECT_TRUE(terminal.isTerminal()) << status;
    }
    InputJob upper = job;
    // The comparison is case-sensitive, so "Succeeded" does not end the job.
    upper.status = QStringLiteral("Succeeded");
    EXPECT_FALSE(upper.isTerminal());
}

TEST(InputJobCoding, MissingResultExpiredFails)
{
    QByteArray json = jobJson;
    // The leading comma goes too, so the text stays valid JSON and the failure comes from the
    // missing key, not from bad syntax.
    json.replace(R"(,"result_expired":false)", "");
    EXPECT_THROW(decodeRecord<InputJob>(json), InputDecodingError);
}

TEST(InputJobCoding, NestedFailureWithNumericCodeStillReads)
{
    QByteArray json = jobJson;
    // A numeric code is tolerated inside the nested error: the job still reads, the code counts as
    // absent and the status of 500 is kept. Failing here would hide from the caller that the job
    // had failed.
    json.replace(R"("status":"queued")", R"("status":"failed","error":{"code":42,"status":500,"message":"x"})");
    const auto job = decodeRecord<InputJob>(json);
    ASSERT_TRUE(job.error.has_value());
    EXPECT_FALSE(job.error->effectiveCode().has_value());
    EXPECT_EQ(job.error->status, 500);
}

TEST(InputJobCoding, NullOptionalsReadAsAbsent)
{
    QByteArray json = jobJson;
    // An explicit null in an optional field reads the same as a missing key.
    json.replace(R"("status")", R"("result":null,"error":null,"result_expires_at":null,"status")");
    const auto job = decodeRecord<InputJob>(json);
    EXPECT_FALSE(job.result || job.error || job.resultExpiresAt);
}

struct ExpiryCase
{
    // A null pointer leaves the job's expiry text unset, which is a separate case from text that
    // cannot be parsed.
    const char* text;
    qint64 expectedMs; // -1: the current time
};

class ResultExpiryTest : public ::testing::TestWithParam<ExpiryCase>
{
};

TEST_P(ResultExpiryTest, ParsesInternetDatesOrFallsBackToNow)
{
    // A fixed time is passed in, so the fallback can be compared exactly instead of against the
    // moving system clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    InputJob job;
    if (GetParam().text) {
        job.resultExpiresAt = QString::fromLatin1(GetParam().text);
    }
    const qint64 expected = GetParam().expectedMs < 0 ? now.toMSecsSinceEpoch() : GetParam().expectedMs;
    EXPECT_EQ(job.resultExpiryDate(now).toMSecsSinceEpoch(), expected);
}

// Fractions and offsets are honoured: 10:30 at +01:00 is the same instant as 09:30Z. The date
// 2025-02-30 does not exist and falls back to the current time rather than rolling over into
// March.
INSTANTIATE_TEST_SUITE_P(Dates, ResultExpiryTest,
                         ::testing::Values(ExpiryCase{"2025-03-01T09:30:00Z", 1740821400000},
                                           ExpiryCase{"2025-03-01T09:30:00.250Z", 1740821400250},
                                           ExpiryCase{"2025-03-01T10:30:00+01:00", 1740821400000},
                                           ExpiryCase{"not a date", -1}, ExpiryCase{"2025-02-30T09:30:00Z", -1},
                                           ExpiryCase{nullptr, -1}));

TEST(InputJobLocal, SucceededExpiresIn900Seconds)
{
    InputResult result;
    result.id = QUuid::createUuid();
    result.text = QStringLiteral("Hello.");
    const QUuid requestId = QUuid::createUuid();
    // This is 09:30:00.250Z. Adding 900 seconds gives 09:45:00.250, and the expiry is written in
    // whole seconds, hence 09:45:00Z below.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1740821400250, Qt::UTC);
    const auto job = InputJob::succeeded(result, requestId, now);
    // The job takes over the id of the result, while the request id is kept separately as
    // clientRequestId.
    EXPECT_EQ(job.id, result.id);
    EXPECT_EQ(job.clientRequestId, requestId);
    EXPECT_EQ(job.status, QStringLiteral("succeeded"));
    EXPECT_EQ(job.resultExpiresAt, QStringLiteral("2025-03-01T09:45:00Z"));
    EXPECT_TRUE(job.isTerminal());
}

TEST(InputCapabilitiesCheck, DisabledWithoutReasonIsFeatureUnavailable)
{
    const auto caps = decodeRecord<InputCapabilities>(R"({"enabled":false})");
    try {
        // Throws instead of returning a flag, so a caller cannot overlook a disabled feature.
        // Without a reason from the service, a general code is used.
        caps.requireEnabled();
        FAIL();
    } catch (const InputFailure& failure) {
        EXPECT_TRUE(failure.hasCode(u"INPUT_FEATURE_UNAVAILABLE"));
        EXPECT_EQ(failure.status, 403);
    }
    const auto withReason = decodeRecord<InputCapabilities>(R"({"enabled":false,"availability_reason":"INPUT_QUOTA"})");
    try {
        withReason.requireEnabled();
        FAIL();
    } catch (const InputFailure& failure) {
        // The service's reason is the code; the status stays 403.
        EXPECT_TRUE(failure.hasCode(u"INPUT_QUOTA"));
        EXPECT_EQ(failure.status, 403);
    }
    // When the feature is enabled no reason is needed, and the check returns quietly.
    EXPECT_NO_THROW(decodeRecord<InputCapabilities>(R"({"enabled":true})").requireEnabled());
}

TEST(InputPageCoding, ReadsEnvelopedPageOfEntries)
{
    // The page sits under "data" in an envelope. The unknown key "extra" must be skipped, so that
    // the service can add fields without breaking the reader.
    const QByteArray json =
        R"({"data":{"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","term":"Quibrel","language_tag":"und",)"
        R"("spoken_forms":["quibble"],"revision":2}],"last_id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
        R"("has_more":true,"revision":9,"extra":{"ignored":true}}})";
    const auto envelope = decodeRecord<InputEnvelope<InputPage<DictionaryEntry>>>(json);
    ASSERT_EQ(envelope.data.items.size(), 1);
    EXPECT_EQ(envelope.data.items[0].spokenForms, QStringList{QStringLiteral("quibble")});
    EXPECT_TRUE(envelope.data.hasMore);
    EXPECT_EQ(envelope.data.revision, 9);
    // The page's last id equals the id of its final item, here also its only one.
    EXPECT_EQ(envelope.data.lastId, envelope.data.items[0].id);
}

TEST(InputPageCoding, OneBadItemFailsThePage)
{
    // The revision is the string "1", not a number, and it is not converted. The bad item is not
    // skipped either: the whole page fails, and the path gives the item's index.
    const QByteArray json = R"({"items":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","trigger":"a",)"
                            R"("expansion":"b","revision":"1"}],"has_more":false,"revision":1})";
    try {
        decodeRecord<InputPage<InputSnippet>>(json);
        FAIL();
    } catch (const InputDecodingError& error) {
        EXPECT_EQ(error.path(), QStringLiteral("items[0].revision"));
    }
}

TEST(RecordDefaults, NewEntriesAndSnippets)
{
    const DictionaryEntry a;
    const DictionaryEntry b;
    // Each new entry draws its own id, so two default entries differ even though their other
    // fields start out alike.
    EXPECT_NE(a.id, b.id);
    // "und" is the standard language tag for an undetermined language.
    EXPECT_EQ(a.languageTag, QStringLiteral("und"));
    EXPECT_EQ(a.revision, 0);
    const InputSnippet s;
    EXPECT_TRUE(s.trigger.isEmpty() && s.expansion.isEmpty());
    // Even an untouched record must survive being written and read, so empty texts have to be
    // written and not left out.
    EXPECT_EQ(decodeRecord<InputSnippet>(encode(s)), s);
    EXPECT_EQ(decodeRecord<DictionaryEntry>(encode(a)), a);
}

TEST(EmptyInputResponseCoding, AnyJsonReads)
{
    // The content is ignored whatever its shape, including an array, a null or a bare number at
    // the top level.
    for (const char* body : {"{}", "[]", R"({"anything":[1,2,{"x":null}]})", "null", "3"}) {
        EXPECT_NO_THROW(decodeRecord<EmptyInputResponse>(QByteArray(body))) << body;
    }
    // The body still has to be valid JSON; a truncated one is an error and not an empty response.
    EXPECT_THROW(decodeRecord<EmptyInputResponse>("{"), InputDecodingError);
}

} // namespace
