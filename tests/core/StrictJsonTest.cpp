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

struct TextCase
{
    const char* name;
    QByteArray text;
};

std::string caseName(const ::testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}

class NotJsonTest : public ::testing::TestWithParam<TextCase>
{
};

// Text that is no JSON never reads as a value, however lenient the parser underneath would be.
TEST_P(NotJsonTest, IsRefusedByTheDecoder)
{
    const QByteArray& text = GetParam().text;
    EXPECT_TRUE(JsonSyntax::check(text));
    EXPECT_THROW(InputDecoder::parse(text), InputDecodingError);
    // Inside a record too: the value sits under a key the record does not know.
    const QByteArray record = R"({"enabled":true,"unknown":)" + text + "}";
    EXPECT_THROW(InputCoding::makeDecoder().decode<InputCapabilities>(record), InputDecodingError);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NotJsonTest,
    ::testing::Values(
        // Accepted by Qt's parser alone.
        TextCase{"fractionWithoutDigits", "1."}, TextCase{"fractionWithoutInteger", ".5"},
        TextCase{"exponentAfterBareDot", "2.e3"}, TextCase{"unknownEscape", R"("\a")"},
        TextCase{"rawTab", QByteArray("\"a\tb\"")}, TextCase{"rawNewline", QByteArray("\"a\nb\"")},
        TextCase{"rawNul", QByteArray("\"a\0b\"", 5)}, TextCase{"negativeFractionWithoutDigits", "-1.]"},
        TextCase{"listWithFractionWithoutDigits", "[1.]"}, TextCase{"escapedApostrophe", R"("\'")"},
        // Refused by the grammar wherever they come from.
        TextCase{"leadingZero", "01"}, TextCase{"negativeLeadingZero", "-01"}, TextCase{"plusSign", "+1"},
        TextCase{"minusAlone", "-"}, TextCase{"exponentWithoutDigits", "1e"}, TextCase{"exponentSignOnly", "1e+"},
        TextCase{"hexNumber", "0x1"}, TextCase{"notANumber", "NaN"}, TextCase{"infinity", "-Infinity"},
        TextCase{"singleQuotes", "'a'"}, TextCase{"shortUnicodeEscape", R"("\u12")"},
        TextCase{"trailingCommaInList", "[1,]"}, TextCase{"trailingCommaInObject", R"({"a":1,})"},
        TextCase{"missingComma", "[1 2]"}, TextCase{"missingColon", R"({"a" 1})"}, TextCase{"bareKey", "{a:1}"},
        TextCase{"truncatedWord", "tru"}, TextCase{"upperCaseWord", "True"}, TextCase{"textAfterValue", "[1] x"},
        TextCase{"comment", "[1]//"}, TextCase{"formFeedAsSpace", "\f[]"}, TextCase{"byteOrderMark", "\xEF\xBB\xBF{}"},
        TextCase{"empty", ""}, TextCase{"onlySpace", " \n"}, TextCase{"invalidUtf8", "\"\xFF\""},
        TextCase{"overlongUtf8", "\"\xC0\xAF\""}, TextCase{"encodedSurrogate", "\"\xED\xA0\x80\""},
        TextCase{"beyondUnicode", "\"\xF4\x90\x80\x80\""}, TextCase{"truncatedUtf8", "\"\xE2\x82\""},
        TextCase{"unclosedList", "[[]"}, TextCase{"unclosedString", "\"a"}, TextCase{"closingWithoutOpening", "]"}),
    caseName);

class JsonTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(JsonTest, IsRead)
{
    EXPECT_FALSE(JsonSyntax::check(GetParam().text));
    EXPECT_NO_THROW(InputDecoder::parse(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonTest,
                         ::testing::Values(TextCase{"numbers", "[0,-0,1.5e-3,-0.25,1E+2,12e0,9007199254740993]"},
                                           TextCase{"escapes", R"(["\"\\\/\b\f\n\r\t\u00e9\uD834\uDD1E"])"},
                                           TextCase{"utf8", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\""},
                                           TextCase{"nested", R"({"a":[{},[],{"b":null}],"c":true,"d":false})"},
                                           TextCase{"spaceAround", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n"},
                                           TextCase{"bareText", R"("a")"}, TextCase{"bareNumber", "-12"},
                                           TextCase{"duplicateKeys", R"({"a":1,"a":2})"}),
                         caseName);

TEST(StrictJson, NestingIsBoundedWithoutRecursion)
{
    const int limit = JsonSyntax::maximumDepth;
    EXPECT_FALSE(JsonSyntax::check(QByteArray(limit, '[') + QByteArray(limit, ']')));
    EXPECT_TRUE(JsonSyntax::check(QByteArray(limit + 1, '[') + QByteArray(limit + 1, ']')));
    EXPECT_TRUE(JsonSyntax::check(QByteArray(1'000'000, '[')));
}

TEST(StrictJson, FaultNamesWhereTheTextBreaks)
{
    const std::optional<JsonSyntax::Fault> fault = JsonSyntax::check(R"({"a":[1,2.]})");
    ASSERT_TRUE(fault);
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
    const QByteArray text = R"({"code":"INPUT_REQUEST_FAILED","status":3000000000})";
    const InputFailure failure = InputCoding::makeDecoder().decode<InputFailure>(text);
    ASSERT_TRUE(failure.status);
    EXPECT_EQ(*failure.status, Q_INT64_C(3000000000));
    EXPECT_EQ(InputCoding::makeEncoder().encode(failure), text);
}

TEST(IntegerWidths, ASessionTimeOutOf2To40ReadsAndWritesBackUnchanged)
{
    InputPreferences preferences;
    preferences.sessionTimeoutSeconds = Q_INT64_C(1) << 40;
    const QByteArray text = InputCoding::makeEncoder().encode(preferences);
    EXPECT_TRUE(text.contains("\"session_timeout_seconds\":1099511627776")) << text.constData();
    const InputPreferences read = InputCoding::makeDecoder().decode<InputPreferences>(text);
    EXPECT_EQ(read.sessionTimeoutSeconds, Q_INT64_C(1) << 40);
    EXPECT_EQ(InputCoding::makeEncoder().encode(read), text);
}

} // namespace
