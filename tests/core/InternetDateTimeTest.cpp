#include "core/InternetDateTime.h"
#include "core/UuidText.h"

#include <gtest/gtest.h>

namespace {

struct DateCase
{
    const char* text;
    bool allowFraction;
    std::optional<qint64> wholeSeconds;
    qint64 nanoseconds = 0;
};

class InternetDateTimeTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(InternetDateTimeTest, ReadsOnlyDatesWithAZone)
{
    const auto& c = GetParam();
    const auto date = InternetDateTime::parse(QString::fromLatin1(c.text), c.allowFraction);
    ASSERT_EQ(date.has_value(), c.wholeSeconds.has_value()) << c.text;
    if (date) {
        EXPECT_EQ(date->wholeSeconds, *c.wholeSeconds) << c.text;
        EXPECT_EQ(date->nanoseconds, c.nanoseconds) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, InternetDateTimeTest,
                         ::testing::Values(DateCase{"2025-03-01T09:30:00Z", false, 1740821400},
                                           DateCase{"2025-03-01t09:30:00z", false, 1740821400},
                                           DateCase{"2025-03-01T10:30:00+01:00", false, 1740821400},
                                           DateCase{"2025-03-01T08:00:00-0130", false, 1740821400},
                                           DateCase{"2025-03-01T09:30:00.25Z", true, 1740821400, 250'000'000},
                                           DateCase{"2025-03-01T09:30:00.1234567891Z", true, 1740821400, 123'456'789},
                                           DateCase{"2025-03-01T09:30:00.25Z", false, std::nullopt},
                                           DateCase{"2025-03-01T09:30:00", true, std::nullopt},
                                           DateCase{"2025-02-30T09:30:00Z", true, std::nullopt},
                                           DateCase{"2025-03-01T09:30:00+24:00", true, std::nullopt},
                                           DateCase{"2025-03-01 09:30:00Z", true, std::nullopt},
                                           DateCase{"", true, std::nullopt}));

TEST(InternetDateTimeConversion, KeepsTheFractionToTheMillisecond)
{
    const auto date = InternetDateTime::parse(u"2025-03-01T09:30:00.2509Z");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->toDateTime().toMSecsSinceEpoch(), 1740821400250);
    EXPECT_DOUBLE_EQ(date->secondsSince1970(), 1740821400.2509);
}

TEST(UuidTextParsing, AcceptsOnlyTheCanonicalForm)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(UuidText::parse(u"0f8fad5b-d9cb-469f-a165-70867728950e"), id);
    EXPECT_EQ(UuidText::parse(u"0F8FAD5B-D9CB-469F-A165-70867728950E"), id);
    EXPECT_EQ(UuidText::parse(u"00000000-0000-0000-0000-000000000000"), QUuid());
    for (const char16_t* text : {u"{0f8fad5b-d9cb-469f-a165-70867728950e}", u"0f8fad5bd9cb469fa16570867728950e",
                                 u"0f8fad5b-d9cb-469f-a165-70867728950", u"0f8fad5b_d9cb_469f_a165_70867728950e",
                                 u"0g8fad5b-d9cb-469f-a165-70867728950e", u""}) {
        EXPECT_FALSE(UuidText::parse(text).has_value()) << QString::fromUtf16(text).toStdString();
    }
}

TEST(UuidTextFormatting, WritesTheCanonicalFormInUpperCaseThatParseReads)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(UuidText::format(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(UuidText::format(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    const QUuid made = QUuid::createUuid();
    EXPECT_EQ(UuidText::parse(UuidText::format(made)), made);
}

} // namespace
