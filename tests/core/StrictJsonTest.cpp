/*
 * Pins down which texts are taken as JSON and how 64-bit integers pass through decoding and
 * encoding. The texts of both tables go to JsonSyntax::check, which returns a fault or nothing,
 * and to InputDecoder::parse, which throws, so the two have to agree. The remaining tests cover
 * the nesting limit, the place a fault reports, and numbers that a 32-bit field or a double would
 * change.
 */
#include "core/InputCapabilities.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/InputJsonReader.h"
#include "core/InputPreferences.h"
#include "core/JsonSyntax.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The name becomes the end of the test's name, so it must be unique within its table and hold only
// letters, digits and underscores.
struct StrictJsonTestTextCase
{
    const char* name;
    // A QByteArray rather than a C string, so that a text can contain a zero byte.
    QByteArray text;
};

std::string caseName(const ::testing::TestParamInfo<StrictJsonTestTextCase>& info)
{
    return info.param.name;
}

class NotJsonTest : public ::testing::TestWithParam<StrictJsonTestTextCase>
{
};

// Text that is no JSON never reads as a value, however lenient the parser underneath would be.
TEST_P(NotJsonTest, IsRefusedByTheDecoder)
{
    const QByteArray& text = GetParam().text;
    // The check returns the fault it found, so true means refused.
    EXPECT_TRUE(JsonSyntax::check(text));
    EXPECT_THROW(InputDecoder::parse(text), InputDecodingError);
    // Inside a record too: the value sits under a key the record does not know.
    const QByteArray record = R"({"enabled":true,"unknown":)" + text + "}";
    // For the text 1. the record is {"enabled":true,"unknown":1.}. Skipping a key the record does
    // not know must not skip the check of its value.
    EXPECT_THROW(InputCoding::makeDecoder().decode<InputCapabilities>(record), InputDecodingError);
}

// The length 5 given for rawNul counts the quote, a, the zero byte, b and the closing quote.
// Without it the text would stop before the zero byte and the case would only repeat
// unclosedString.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotJsonTest,
    ::testing::Values(
        // Accepted by Qt's parser alone.
        StrictJsonTestTextCase{"fractionWithoutDigits", "1."}, StrictJsonTestTextCase{"fractionWithoutInteger", ".5"},
        StrictJsonTestTextCase{"exponentAfterBareDot", "2.e3"}, StrictJsonTestTextCase{"unknownEscape", R"("\a")"},
        StrictJsonTestTextCase{"rawTab", QByteArray("\"a\tb\"")},
        StrictJsonTestTextCase{"rawNewline", QByteArray("\"a\nb\"")},
        StrictJsonTestTextCase{"rawNul", QByteArray("\"a\0b\"", 5)},
        StrictJsonTestTextCase{"negativeFractionWithoutDigits", "-1.]"},
        StrictJsonTestTextCase{"listWithFractionWithoutDigits", "[1.]"},
        StrictJsonTestTextCase{"escapedApostrophe", R"("\'")"},
        // Refused by the grammar wherever they come from.
        StrictJsonTestTextCase{"leadingZero", "01"}, StrictJsonTestTextCase{"negativeLeadingZero", "-01"},
        StrictJsonTestTextCase{"plusSign", "+1"}, StrictJsonTestTextCase{"minusAlone", "-"},
        StrictJsonTestTextCase{"exponentWithoutDigits", "1e"}, StrictJsonTestTextCase{"exponentSignOnly", "1e+"},
        StrictJsonTestTextCase{"hexNumber", "0x1"}, StrictJsonTestTextCase{"notANumber", "NaN"},
        StrictJsonTestTextCase{"infinity", "-Infinity"}, StrictJsonTestTextCase{"singleQuotes", "'a'"},
        StrictJsonTestTextCase{"shortUnicodeEscape", R"("\u12")"},
        StrictJsonTestTextCase{"trailingCommaInList", "[1,]"},
        StrictJsonTestTextCase{"trailingCommaInObject", R"({"a":1,})"}, StrictJsonTestTextCase{"missingComma", "[1 2]"},
        StrictJsonTestTextCase{"missingColon", R"({"a" 1})"}, StrictJsonTestTextCase{"bareKey", "{a:1}"},
        StrictJsonTestTextCase{"truncatedWord", "tru"}, StrictJsonTestTextCase{"upperCaseWord", "True"},
        StrictJsonTestTextCase{"textAfterValue", "[1] x"}, StrictJsonTestTextCase{"comment", "[1]//"},
        StrictJsonTestTextCase{"formFeedAsSpace", "\f[]"}, StrictJsonTestTextCase{"byteOrderMark", "\xEF\xBB\xBF{}"},
        StrictJsonTestTextCase{"empty", ""}, StrictJsonTestTextCase{"onlySpace", " \n"},
        StrictJsonTestTextCase{"invalidUtf8", "\"\xFF\""}, StrictJsonTestTextCase{"overlongUtf8", "\"\xC0\xAF\""},
        StrictJsonTestTextCase{"encodedSurrogate", "\"\xED\xA0\x80\""},
        StrictJsonTestTextCase{"beyondUnicode", "\"\xF4\x90\x80\x80\""},
        StrictJsonTestTextCase{"truncatedUtf8", "\"\xE2\x82\""}, StrictJsonTestTextCase{"unclosedList", "[[]"},
        StrictJsonTestTextCase{"unclosedString", "\"a"}, StrictJsonTestTextCase{"closingWithoutOpening", "]"}),
    caseName);

// The counterpart of NotJsonTest: it fails when the check becomes stricter than JSON itself.
class JsonTest : public ::testing::TestWithParam<StrictJsonTestTextCase>
{
};

TEST_P(JsonTest, IsRead)
{
    EXPECT_FALSE(JsonSyntax::check(GetParam().text));
    EXPECT_NO_THROW(InputDecoder::parse(GetParam().text));
}

// These cases ask only that reading succeeds, not what value comes out. 9007199254740993 is 2^53 +
// 1, which a double cannot hold, yet it is valid JSON. Likewise a repeated key is accepted here
// without saying which of its values wins.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonTest,
    ::testing::Values(StrictJsonTestTextCase{"numbers", "[0,-0,1.5e-3,-0.25,1E+2,12e0,9007199254740993]"},
                      StrictJsonTestTextCase{"escapes", R"(["\"\\\/\b\f\n\r\t\u00e9\uD834\uDD1E"])"},
                      StrictJsonTestTextCase{"utf8", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\""},
                      StrictJsonTestTextCase{"nested", R"({"a":[{},[],{"b":null}],"c":true,"d":false})"},
                      StrictJsonTestTextCase{"spaceAround", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n"},
                      StrictJsonTestTextCase{"bareText", R"("a")"}, StrictJsonTestTextCase{"bareNumber", "-12"},
                      StrictJsonTestTextCase{"duplicateKeys", R"({"a":1,"a":2})"}),
    caseName);

TEST(StrictJson, NestingIsBoundedWithoutRecursion)
{
    const int limit = JsonSyntax::maximumDepth;
    // Exactly the maximum depth is still accepted, and one level more is refused although its
    // brackets match.
    EXPECT_FALSE(JsonSyntax::check(QByteArray(limit, '[') + QByteArray(limit, ']')));
    EXPECT_TRUE(JsonSyntax::check(QByteArray(limit + 1, '[') + QByteArray(limit + 1, ']')));
    // This text is refused for its missing ends as well. The point is that the check returns at
    // all: one stack frame for each of a million levels could exhaust the stack.
    EXPECT_TRUE(JsonSyntax::check(QByteArray(1'000'000, '[')));
}

TEST(StrictJson, FaultNamesWhereTheTextBreaks)
{
    const std::optional<JsonSyntax::Fault> fault = JsonSyntax::check(R"({"a":[1,2.]})");
    ASSERT_TRUE(fault);
    // Offsets count bytes from 0. The list opens at 5, the 2 is at 8 and its dot at 9, so the
    // fault is at 10, the bracket found where a digit had to follow, and not at the start of the
    // number.
    EXPECT_EQ(fault->offset, 10);
}

struct IntegerCase
{
    const char* text;
    std::optional<qint64> value; // none: refused
};

class IntegerTest : public ::testing::TestWithParam<IntegerCase>
{
};

// What counts is the value, not the notation: 1e2 reads as 100, while 1.5 is refused. Numbers out
// of range must throw rather than be clamped or wrapped: 9223372036854775808 is one above the
// largest qint64, and 18446744073709551616 is 2^64, whose low 64 bits are all zero.
TEST_P(IntegerTest, ReadsExactlyTheIntegersOf64Bits)
{
    const auto decoder = InputCoding::makeDecoder();
    const IntegerCase c = GetParam();
    if (c.value) {
        EXPECT_EQ(decoder.decode<qint64>(QByteArray(c.text)), *c.value);
    } else {
        EXPECT_THROW(decoder.decode<qint64>(QByteArray(c.text)), InputDecodingError);
    }
}

// Below -2^63 the parser's double rounds to -2^63 itself, so that value cannot be told from the ones
// beyond it and is refused with them.
INSTANTIATE_TEST_SUITE_P(Integers, IntegerTest,
                         ::testing::Values(IntegerCase{"-9223372036854775807", std::numeric_limits<qint64>::min() + 1},
                                           IntegerCase{"9223372036854775807", std::numeric_limits<qint64>::max()},
                                           IntegerCase{"-9223372036854775809", std::nullopt},
                                           IntegerCase{"-9223372036854775808", std::nullopt},
                                           IntegerCase{"-9223372036854775807.0", std::nullopt},
                                           IntegerCase{"9223372036854775808", std::nullopt},
                                           IntegerCase{"18446744073709551616", std::nullopt}, IntegerCase{"1e2", 100},
                                           IntegerCase{"-0", 0}, IntegerCase{"3000000000", Q_INT64_C(3000000000)},
                                           IntegerCase{"1.5", std::nullopt}));

TEST(IntegerWidths, AFailureStatusBeyond32BitsReadsAndWritesBackUnchanged)
{
    // 3000000000 is above 2147483647, the largest signed 32-bit integer. Narrowed to 32 bits it
    // would usually turn into -1294967296.
    const QByteArray text = R"({"code":"INPUT_REQUEST_FAILED","status":3000000000})";
    const InputFailure failure = InputCoding::makeDecoder().decode<InputFailure>(text);
    ASSERT_TRUE(failure.status);
    EXPECT_EQ(*failure.status, Q_INT64_C(3000000000));
    // Comparing the whole text also fixes the order of the keys and that no further key or space
    // is written.
    EXPECT_EQ(InputCoding::makeEncoder().encode(failure), text);
}

TEST(IntegerWidths, ASessionTimeOutOf2To40ReadsAndWritesBackUnchanged)
{
    InputPreferences preferences;
    // The constant must be 64 bits wide before the shift, since shifting a 32-bit int by 40 is
    // undefined. The low 32 bits of 2^40 are zero, so a narrowed field would show up as 0.
    preferences.sessionTimeoutSeconds = Q_INT64_C(1) << 40;
    const QByteArray text = InputCoding::makeEncoder().encode(preferences);
    // Only this key is searched for, because the encoded preferences may hold others. The exact
    // digits also rule out a rounded or exponent form.
    EXPECT_TRUE(text.contains("\"session_timeout_seconds\":1099511627776")) << text.constData();
    const InputPreferences read = InputCoding::makeDecoder().decode<InputPreferences>(text);
    EXPECT_EQ(read.sessionTimeoutSeconds, Q_INT64_C(1) << 40);
    // Encoding what was read must give the same bytes, so a load followed by a save does not alter
    // these preferences.
    EXPECT_EQ(InputCoding::makeEncoder().encode(read), text);
}

} // namespace
