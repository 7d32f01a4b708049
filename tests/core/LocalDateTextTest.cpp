#include "core/LocalDateText.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

struct MediumDateCase
{
    const char* locale;
    const char* expected;
};

class LocalDateTextMedium : public ::testing::TestWithParam<MediumDateCase>
{
};

TEST_P(LocalDateTextMedium, WritesTheLocalesMediumDate)
{
    const ScopedLocale locale(QString::fromLatin1(GetParam().locale));
    EXPECT_EQ(LocalDateText::mediumDate(QDate(2025, 3, 1)), QString::fromUtf8(GetParam().expected));
}

TEST(LocalDateTextMediumDate, TheFirstDayOfYearOneIsThatDayNotAJulianOne)
{
    const ScopedLocale locale(QStringLiteral("en_US"));
    EXPECT_EQ(LocalDateText::mediumDate(QDate(1, 1, 1)), QStringLiteral("Jan 1, 1"));
}

INSTANTIATE_TEST_SUITE_P(Locales, LocalDateTextMedium,
                         ::testing::Values(MediumDateCase{"en_US", "Mar 1, 2025"},
                                           MediumDateCase{"de_DE", "01.03.2025"},
                                           MediumDateCase{"ja_JP", "2025/03/01"}));

TEST(LocalDateTextTime, WritesHourAndMinuteWithTheMarkerWhereTheLocaleUsesOne)
{
    const QDateTime time(QDate(2025, 3, 1), QTime(21, 5), Qt::LocalTime);
    {
        const ScopedLocale locale(QStringLiteral("en_US"));
        const QString text = LocalDateText::shortTime(time);
        EXPECT_TRUE(text.startsWith(QStringLiteral("9:05"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("PM"))) << text.toStdString();
    }
    {
        // Hour and minute only, also where Qt's own short format of the locale has seconds.
        const ScopedLocale locale(QStringLiteral("C"));
        EXPECT_EQ(LocalDateText::shortTime(time).count(u':'), 1) << LocalDateText::shortTime(time).toStdString();
    }
    const ScopedLocale locale(QStringLiteral("de_DE"));
    EXPECT_EQ(LocalDateText::shortTime(time), QStringLiteral("21:05"));
}

} // namespace
