/*
 * Checks how dictated text becomes running totals of words, sessions and seconds saved, and how
 * those totals survive being stored as JSON. record() returns the word count, but adds to the
 * totals only if there is at least one word and the duration is finite and not negative. encode()
 * and decode() carry the totals to bytes and back, and decode() gives no value for an incomplete
 * record.
 */
#include "dictation/InputProductivity.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct WordCase
{
    const char* text;
    int words;
};

class InputProductivityWords : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(InputProductivityWords, CountsTokensWithALetterOrDigit)
{
    EXPECT_EQ(InputProductivity::countWords(QString::fromUtf8(GetParam().text)), GetParam().words) << GetParam().text;
}

// A token needs a letter or digit, also outside ASCII, so a lone € or + and an emoji count for
// nothing. A hyphen splits a token and an apostrophe does not: don't is 1, stop-over 2 and e-mail
// 2, which makes 5.
INSTANTIATE_TEST_SUITE_P(Texts, InputProductivityWords,
                         ::testing::Values(WordCase{"Hello, world!", 2}, WordCase{"", 0}, WordCase{"  \n\t ", 0},
                                           WordCase{"... !? -- ;", 0}, WordCase{"€ 100 + 25 = 125", 3},
                                           WordCase{"don't stop-over e-mail", 5}, WordCase{"Grüße aus Köln", 3},
                                           WordCase{"naïve café", 2}, WordCase{"Привет, мир", 2},
                                           WordCase{"🎉 🎉 party", 1}));

QString wordsOf(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i) {
        words << QStringLiteral("word");
    }
    return words.join(QLatin1Char(' '));
}

TEST(InputProductivity, RecordsWordsDictationAndTimeSavedAgainstTyping)
{
    InputProductivity productivity;
    // Typing is reckoned at 1.5 s a word: 40 words would take 60 s, dictating them took 10 s, so
    // 50 s are saved.
    EXPECT_EQ(productivity.record(wordsOf(40), 10.0), 40);
    EXPECT_EQ(productivity, (InputProductivity{40, 1, 50.0}));

    // Slower than typing saves nothing, and never a negative amount.
    EXPECT_EQ(productivity.record(wordsOf(40), 70.0), 40);
    EXPECT_EQ(productivity, (InputProductivity{80, 2, 50.0}));

    // Zero is a usable duration: 2 words at 1.5 s add the full 3 s to the 50.
    EXPECT_EQ(productivity.record(QStringLiteral("Hello, world!"), 0.0), 2);
    EXPECT_EQ(productivity, (InputProductivity{82, 3, 53.0}));
}

TEST(InputProductivity, NoWordsOrAnUnusableDurationChangesNothingButStillCounts)
{
    // The text's 2 words are still returned while the totals stay as they were. NaN needs its own
    // case, since a test such as duration < 0 is false for it.
    for (const double duration : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        InputProductivity productivity{5, 1, 3.0};
        EXPECT_EQ(productivity.record(QStringLiteral("two words"), duration), 2);
        EXPECT_EQ(productivity, (InputProductivity{5, 1, 3.0})) << duration;
    }
    InputProductivity productivity{5, 1, 3.0};
    EXPECT_EQ(productivity.record(QStringLiteral(" , . "), 1.0), 0);
    EXPECT_EQ(productivity, (InputProductivity{5, 1, 3.0}));
}

TEST(InputProductivity, EncodesItsMembersUnderTheirOwnNamesAndReadsThemBack)
{
    // The word count does not fit in 32 bits, so a narrowed number would show. 12.5 is exact in
    // binary, so plain equality works after the round trip.
    const InputProductivity productivity{1234567890123, 42, 12.5};
    const QByteArray encoded = productivity.encode();
    EXPECT_TRUE(encoded.contains("\"secondsSaved\":12.5")) << encoded.constData();
    EXPECT_TRUE(encoded.contains("\"words\":1234567890123")) << encoded.constData();
    EXPECT_EQ(InputProductivity::decode(encoded), productivity);
}

struct StoredCase
{
    const char* json;
    bool readable;
};

class InputProductivityStored : public ::testing::TestWithParam<StoredCase>
{
};

TEST_P(InputProductivityStored, ReadsOnlyACompleteRecord)
{
    const auto decoded = InputProductivity::decode(QByteArray(GetParam().json));
    EXPECT_EQ(decoded.has_value(), GetParam().readable) << GetParam().json;
}

// Unknown members are ignored, but the three known ones must be there under their exact names and
// as numbers, and words must be whole. A number written as 2. is not valid JSON, so that text
// already fails to parse, as does the empty one.
INSTANTIATE_TEST_SUITE_P(
    Texts, InputProductivityStored,
    ::testing::Values(StoredCase{R"({"words":3,"sessions":1,"secondsSaved":2})", true},
                      StoredCase{R"({"words":3,"sessions":1,"secondsSaved":2.5,"extra":[1]})", true},
                      StoredCase{R"({"words":3,"sessions":1})", false},
                      StoredCase{R"({"words":"3","sessions":1,"secondsSaved":2})", false},
                      StoredCase{R"({"words":3.5,"sessions":1,"secondsSaved":2})", false},
                      StoredCase{R"({"words":3,"sessions":null,"secondsSaved":2})", false},
                      StoredCase{R"({"words":3,"sessions":1,"seconds_saved":2})", false},
                      StoredCase{R"([3,1,2])", false},
                      StoredCase{R"({"words":3,"sessions":1,"secondsSaved":2.})", false}, StoredCase{"", false}));

} // namespace
