/*
 * Checks how RealtimeResultMessage::parseRealtimeLines turns one JSON message into subtitle-like
 * lines, using two tables of cases. The first table holds only the output object, which is wrapped
 * into a full message and parsed with a time offset, then compared with one expected line or with
 * none. The second holds whole messages in which the path from payload to output to sentences is
 * broken, so nothing may come back. Both tables share the same id prefix, which the expected lines
 * and the parser calls must agree on.
 */
#include "translation/RealtimeResultMessage.h"
#include "TranslationLinePrinting.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// The two ends of the qint64 range serve the saturation cases, where adding the offset to a time
// must stop at the limit instead of overflowing.
constexpr qint64 maximum = std::numeric_limits<qint64>::max();
constexpr qint64 minimum = std::numeric_limits<qint64>::min();
// Passed to the parser and also used by line() to build expected ids, so an id reads as this text,
// a colon and the sentence number.
const QString prefix = QStringLiteral("6F9619FF-8B86-4011-B42D-00C04FC964FF");

// Parses JSON text for a test and returns its root object. A syntax error gives an empty object,
// which would let the cases that expect no line pass for the wrong reason, so the error is
// reported as a test failure here. EXPECT is used because ASSERT can't return from a function with
// a result.
QJsonObject object(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    return document.object();
}

// A result message around an output object written as JSON text.
QJsonObject message(const QByteArray& output)
{
    // The output text must be one complete JSON value; the two braces added at the end close the
    // payload and the root.
    return object(R"({"header":{"event":"result-generated","task_id":"t"},"payload":{"output":)" + output + "}}");
}

// Builds an expected line. The first three arguments share a type, as do the three texts, so the
// compiler won't notice a swap. The sentence number goes only into the id and is given separately
// from the start because the two can differ: a start of -300 keeps -300 in the id while the line
// starts at 0.
TranslationLine line(qint64 sentence, qint64 start, qint64 end, const char* original, const char* translated,
                     const char* language, bool final)
{
    return TranslationLine{.id = prefix + ':' + QString::number(sentence),
                           .start = start,
                           .end = end,
                           .original = QString::fromUtf8(original),
                           .translated = QString::fromUtf8(translated),
                           .language = QString::fromUtf8(language),
                           .final = final};
}

// One row of the first table. The name doubles as the suffix of the test name, so it has to be
// unique and made of characters GoogleTest accepts there.
struct ParseCase
{
    const char* name;
    // Only the value of "output"; message() adds everything around it.
    QByteArray output;
    // Added to begin and end times but not to a sentence_id. With 1000, times 500 to 800 become
    // 1500 to 1800, and sentence 3 stays 3.
    qint64 offset;
    // Empty when the message must give no line, as when both texts are empty or missing.
    std::optional<TranslationLine> expected;
    // GoogleTest finds this through the argument's type and prints the short name in place of the
    // raw bytes of the struct.
    friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }
};

class RealtimeLineParsing : public testing::TestWithParam<ParseCase>
{
};

// Compares whole lines, so id, times, texts, language and the final flag are all checked by each
// case.
TEST_P(RealtimeLineParsing, BuildsAtMostOneLine)
{
    const ParseCase& c = GetParam();
    const std::vector<TranslationLine> lines =
        RealtimeResultMessage::parseRealtimeLines(message(c.output), prefix, c.offset);
    // Has to return here, since the comparison below dereferences the expected line.
    if (!c.expected) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    // ASSERT stops the test on a wrong count, because front() on an empty vector is undefined.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front(), *c.expected);
}

// The sentence as the service usually sends it: a transcription and one translation of the same
// sentence with the same times.
const QByteArray transcription =
    R"("transcription":{"text":"Guten Morgen","begin_time":1200,"end_time":2400,"sentence_id":7,"sentence_end":true})";

// Values come from the first translation, and each missing or mistyped one falls back on the
// transcription separately: begin 1 with a translation end of 20 gives 1 to 20. Without a
// sentence_id the shifted begin is the number. The end is at least one past the begin, measured
// before a negative begin is raised to 0, so -300 to 0 gives 0 to 0. A line is final only with a
// translation and no sentence_end of false; a non-boolean counts as missing. One non-object entry
// discards the whole translations array.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealtimeLineParsing,
    testing::Values(
        ParseCase{"Complete",
                  "{" + transcription +
                      R"(,"translations":[{"text":"Good morning","lang":"de",)"
                      R"("begin_time":1200,"end_time":2400,"sentence_id":7,)"
                      R"("sentence_end":true}]})",
                  0, line(7, 1200, 2400, "Guten Morgen", "Good morning", "de", true)},
        ParseCase{"OnlyTheFirstTranslation",
                  "{" + transcription +
                      R"(,"translations":[{"text":"Good morning","lang":"de"},{"text":"Bonjour","lang":"fr",)"
                      R"("sentence_id":9,"begin_time":1}]})",
                  0, line(7, 1200, 2400, "Guten Morgen", "Good morning", "de", true)},
        ParseCase{"WithoutTranslations", "{" + transcription + "}", 0,
                  line(7, 1200, 2400, "Guten Morgen", "", "", false)},
        ParseCase{"EmptyTranslations", "{" + transcription + R"(,"translations":[]})", 0,
                  line(7, 1200, 2400, "Guten Morgen", "", "", false)},
        ParseCase{"TranslationsNotAllObjects",
                  "{" + transcription + R"(,"translations":[{"text":"Good morning","lang":"de"},"x"]})", 0,
                  line(7, 1200, 2400, "Guten Morgen", "", "", false)},
        ParseCase{"TranslationsAnObject", "{" + transcription + R"(,"translations":{"text":"Good morning"}})", 0,
                  line(7, 1200, 2400, "Guten Morgen", "", "", false)},
        ParseCase{"WithoutTranscription",
                  R"({"translations":[{"text":"Hello","lang":"en","begin_time":300,"end_time":900,"sentence_id":2}]})",
                  0, line(2, 300, 900, "", "Hello", "en", true)},
        ParseCase{"TranscriptionNotAnObject",
                  R"({"transcription":"Hallo","translations":[{"text":"Hello","begin_time":300,"end_time":900}]})", 0,
                  line(300, 300, 900, "", "Hello", "", true)},
        ParseCase{"BothTextsEmpty", R"({"transcription":{"text":"","begin_time":5},"translations":[{"text":""}]})", 0,
                  std::nullopt},
        ParseCase{"NoTexts", R"({"transcription":{"sentence_id":1},"translations":[{"lang":"en"}]})", 0, std::nullopt},
        ParseCase{"NumberFromStartAndOffset", R"({"transcription":{"text":"Hallo","begin_time":500,"end_time":800}})",
                  1000, line(1500, 1500, 1800, "Hallo", "", "", false)},
        ParseCase{"SentenceNumberIsNotMoved",
                  R"({"transcription":{"text":"Hallo","begin_time":500,"end_time":800,"sentence_id":3}})", 1000,
                  line(3, 1500, 1800, "Hallo", "", "", false)},
        ParseCase{"TranslationTakesPrecedence",
                  R"({"transcription":{"text":"Hallo","begin_time":1,"end_time":2,"sentence_id":3},)"
                  R"("translations":[{"text":"Hello","begin_time":10,"end_time":20,"sentence_id":4}]})",
                  0, line(4, 10, 20, "Hallo", "Hello", "", true)},
        ParseCase{"EachTimeFallsBackOnItsOwn",
                  R"({"transcription":{"text":"Hallo","begin_time":1,"end_time":2,"sentence_id":3},)"
                  R"("translations":[{"text":"Hello","end_time":20}]})",
                  0, line(3, 1, 20, "Hallo", "Hello", "", true)},
        ParseCase{"NegativeStartRaisedToZero", R"({"transcription":{"text":"Hallo","begin_time":-300,"end_time":0}})",
                  0, line(-300, 0, 0, "Hallo", "", "", false)},
        ParseCase{"EndAfterStart", R"({"transcription":{"text":"Hallo","begin_time":1000,"end_time":1000}})", 0,
                  line(1000, 1000, 1001, "Hallo", "", "", false)},
        ParseCase{"WithoutEnd", R"({"transcription":{"text":"Hallo","begin_time":1000}})", 0,
                  line(1000, 1000, 1001, "Hallo", "", "", false)},
        ParseCase{"WithoutTimes", R"({"transcription":{"text":"Hallo"}})", 0, line(0, 0, 1, "Hallo", "", "", false)},
        ParseCase{"FractionIsAbsent",
                  R"({"transcription":{"text":"Hallo","begin_time":40,"sentence_id":5},)"
                  R"("translations":[{"text":"Hello","begin_time":500.5,"sentence_id":1.25}]})",
                  0, line(5, 40, 41, "Hallo", "Hello", "", true)},
        ParseCase{"WholeNumberWithExponent", R"({"transcription":{"text":"Hallo","begin_time":1.5e3,"end_time":2E3}})",
                  0, line(1500, 1500, 2000, "Hallo", "", "", false)},
        ParseCase{"NumberBeyondRangeIsAbsent", R"({"transcription":{"text":"Hallo","begin_time":1e30,"end_time":70}})",
                  0, line(0, 0, 70, "Hallo", "", "", false)},
        ParseCase{"WrongTypesAreAbsent",
                  R"({"transcription":{"text":7,"begin_time":"100","sentence_id":"4","sentence_end":"false"},)"
                  R"("translations":[{"text":"Hello","lang":1,"end_time":true,"sentence_end":0}]})",
                  0, line(0, 0, 1, "", "Hello", "", true)},
        ParseCase{"OpenTranscription",
                  R"({"transcription":{"text":"Hallo","sentence_end":false},"translations":[{"text":"Hello"}]})", 0,
                  line(0, 0, 1, "Hallo", "Hello", "", false)},
        ParseCase{"OpenTranslation",
                  R"({"transcription":{"text":"Hallo"},"translations":[{"text":"Hello","sentence_end":false}]})", 0,
                  line(0, 0, 1, "Hallo", "Hello", "", false)},
        ParseCase{
            "OffsetSaturatesAtTheTop",
            R"({"transcription":{"text":"Hallo","begin_time":9223372036854775000,"end_time":9223372036854775800}})",
            1000, line(maximum, maximum, maximum, "Hallo", "", "", false)},
        ParseCase{"OffsetSaturatesAtTheBottom",
                  R"({"transcription":{"text":"Hallo","begin_time":-1000,"end_time":-1000}})", minimum + 10,
                  line(minimum, 0, minimum + 1, "Hallo", "", "", false)}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// A separate type from ParseCase because these rows carry the whole message, including levels that
// message() would always supply correctly.
struct UnusableCase
{
    const char* name;
    QByteArray json;
    friend void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.name; }
};

class RealtimeMessageWithoutLine : public testing::TestWithParam<UnusableCase>
{
};

TEST_P(RealtimeMessageWithoutLine, YieldsNoLine)
{
    // The JSON goes in unwrapped, and object() still fails the test if a row is malformed.
    EXPECT_TRUE(RealtimeResultMessage::parseRealtimeLines(object(GetParam().json), prefix, 0).empty());
}

// Several rows hold a usable text at the wrong place, such as a transcription directly under
// payload or a payload wrapped in an array, so a search that ignored the exact nesting would be
// caught.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealtimeMessageWithoutLine,
    testing::Values(UnusableCase{"Empty", "{}"},
                    UnusableCase{"WithoutPayload", R"({"header":{"event":"result-generated"}})"},
                    UnusableCase{"PayloadNotAnObject", R"({"payload":[{"output":{"transcription":{"text":"a"}}}]})"},
                    UnusableCase{"WithoutOutput", R"({"payload":{"transcription":{"text":"a"}}})"},
                    UnusableCase{"OutputNotAnObject", R"({"payload":{"output":"a"}})"},
                    UnusableCase{"OutputWithoutSentences", R"({"payload":{"output":{"usage":{"duration":3}}}})"}),
    [](const testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.name); });

} // namespace
