/*
 * Checks the latency log: which measurements produce a line, how that line is spelled and under
 * which category and level it appears. LogCapture collects the messages, and the tests compare
 * them with exact text. Tests of logSince use a virtual clock so that elapsed times are exact,
 * with start times in seconds and logged values in milliseconds. Signposts go to a separate debug
 * category, and a child process checks that a registered product changes the category name.
 */
#include "core/InputPerformance.h"
#include "support/InputProductTesting.h"
#include "support/LogCapture.h"
#include "support/VirtualClock.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const QString latencyCategory = QStringLiteral("app.quibrel.input.latency");
// Written in lower case on purpose: the expected lines show it in upper case, so the cases also
// cover that conversion.
const QUuid requestID = QUuid::fromString(QStringLiteral("6f1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5a"));

struct LogCase
{
    const char* name;
    std::optional<QUuid> request;
    double elapsed;
    // Without a value, the measurement must be dropped and nothing logged.
    std::optional<QString> line;
};

class InputPerformanceLog : public ::testing::TestWithParam<LogCase>
{
};

TEST_P(InputPerformanceLog, WritesOneLatencyLine)
{
    const auto& param = GetParam();
    LogCapture capture;
    InputPerformance::log("http_request", param.request, param.elapsed);
    const QStringList lines = capture.messages(latencyCategory);
    if (param.line) {
        // Comparing the whole list checks the number of lines as well as the text.
        EXPECT_EQ(lines, QStringList{*param.line});
    } else {
        EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
    }
}

// Negative, NaN and infinite durations are dropped. Negative zero is not less than zero, so it is
// logged, but it must appear as 0.000000 without the minus sign that plain formatting would give
// it.
INSTANTIATE_TEST_SUITE_P(
    Values, InputPerformanceLog,
    ::testing::Values(
        LogCase{"WithRequest", requestID, 12.5,
                QStringLiteral("stage=http_request request=6F1C2A4E-9B3D-4C5E-8F7A-0B1C2D3E4F5A elapsed_ms=12.500000")},
        LogCase{"WithoutRequest", std::nullopt, 12.5,
                QStringLiteral("stage=http_request request=none elapsed_ms=12.500000")},
        LogCase{"Zero", std::nullopt, 0.0, QStringLiteral("stage=http_request request=none elapsed_ms=0.000000")},
        LogCase{"NegativeZero", std::nullopt, -0.0,
                QStringLiteral("stage=http_request request=none elapsed_ms=0.000000")},
        LogCase{"Negative", std::nullopt, -5.0, std::nullopt}, LogCase{"NaN", std::nullopt, std::nan(""), std::nullopt},
        LogCase{"Infinite", std::nullopt, std::numeric_limits<double>::infinity(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputPerformanceLogger, IsTheLatencyCategoryAtInfoLevel)
{
    LogCapture capture;
    InputPerformance::log("dns", std::nullopt, 1.0);
    const auto entries = capture.entries();
    // A fatal assertion, because the lines below index into the list.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].type, QtInfoMsg);
    EXPECT_EQ(entries[0].category, latencyCategory);
}

TEST(InputPerformanceLogger, WritesNothingWhenInfoIsOff)
{
    LogCapture capture;
    QLoggingCategory::setFilterRules(QStringLiteral("app.quibrel.input.latency.info=false"));
    InputPerformance::log("dns", std::nullopt, 1.0);
    // Filter rules apply to the whole process, so they are cleared again; otherwise later tests
    // would run with info messages switched off.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(capture.messages(latencyCategory).isEmpty());
}

class InputPerformanceLogSince : public ::testing::Test
{
protected:
    // Starts a new capture on each call, so the returned lines belong to this call alone and one
    // test can make several calls.
    QStringList logSince(std::optional<double> start)
    {
        LogCapture capture;
        InputPerformance::logSince("credentials", requestID, start, clock);
        return capture.messages(latencyCategory);
    }

    // Gives a start time relative to the virtual clock. A negative argument yields a start in the
    // future: secondsAgo(-1.0) is now plus one second.
    double secondsAgo(double seconds) const { return InputPerformance::now(clock) - seconds; }

    // Passed to both now() and logSince(), so that start and end are read from the same time
    // source.
    VirtualClock clock;
};

TEST_F(InputPerformanceLogSince, MeasuresFromStartToNow)
{
    const double start = InputPerformance::now(clock);
    clock.advance(std::chrono::milliseconds(250));
    const QStringList lines = logSince(start);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("stage=credentials request=6F1C2A4E-9B3D-4C5E-8F7A-0B1C2D3E4F5A "
                                       "elapsed_ms=250.000000"));
}

TEST_F(InputPerformanceLogSince, CountsUpTo900SecondsExclusive)
{
    // 899.9 s is just under the limit and is logged as 899900 ms. Exactly 900 s is already too
    // long and leaves no line.
    const QStringList lines = logSince(secondsAgo(899.9));
    ASSERT_EQ(lines.size(), 1);
    const double elapsed = lines[0].section(QStringLiteral("elapsed_ms="), 1).toDouble();
    // The start comes from a floating-point subtraction, so the result may differ slightly from
    // 899900.
    EXPECT_NEAR(elapsed, 899900.0, 0.01);
    EXPECT_TRUE(logSince(secondsAgo(900.0)).isEmpty());
    EXPECT_TRUE(logSince(secondsAgo(3600.0 - 1)).isEmpty());
}

TEST_F(InputPerformanceLogSince, DropsStartsThatCannotBeMeasured)
{
    EXPECT_TRUE(logSince(std::nullopt).isEmpty());
    EXPECT_TRUE(logSince(0.0).isEmpty());
    EXPECT_TRUE(logSince(-1.0).isEmpty());
    EXPECT_TRUE(logSince(std::nan("")).isEmpty());
    // Here the elapsed time would be -1000 ms, a value that log() also refuses.
    EXPECT_TRUE(logSince(secondsAgo(-1.0)).isEmpty()) << "a start in the future";
}

TEST(InputPerformanceClock, IsTheSystemUptime)
{
    const double first = InputPerformance::now();
    const double second = InputPerformance::now();
    EXPECT_GT(first, 0.0);
    // Two readings in a row may be equal, so only a step backwards counts as a failure.
    EXPECT_GE(second, first);
}

TEST(InputPerformanceSignposts, AreDebugEntriesOfTheirOwnCategory)
{
    LogCapture capture;
    // Debug has to be enabled for this category by rule; the mark after the rules are cleared must
    // leave no fourth line.
    QLoggingCategory::setFilterRules(QStringLiteral("app.quibrel.input.signposts.debug=true"));
    const auto interval = InputPerformance::begin("upload");
    InputPerformance::end(interval);
    InputPerformance::mark("HTTP connection reused");
    QLoggingCategory::setFilterRules(QString());
    InputPerformance::mark("not while debug is off");

    const QStringList lines = capture.messages(QStringLiteral("app.quibrel.input.signposts"));
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    // The id ties the end line to its begin line, so intervals with the same name can be told
    // apart.
    const QString id = QString::number(interval.id);
    EXPECT_EQ(lines[0], QStringLiteral("begin upload id=") + id);
    // The trailing space ends the id, so that an expected id of 1 is not satisfied by a line with
    // id 12.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("end upload id=") + id + u' ')) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" ms")));
    EXPECT_EQ(lines[2], QStringLiteral("event HTTP connection reused"));
    // Debug is off by now, but a new interval still gets an id of its own.
    EXPECT_NE(InputPerformance::begin("upload").id, interval.id);
}

// The categories are named once per process, so this runs in a child process of its own.
TEST(InputPerformanceDeathTest, ARegisteredProductNamesTheCategories)
{
    // In this style the child runs the test binary again instead of continuing from a fork, so
    // category names already fixed in the parent do not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints the category to stderr, the stream the pattern is matched against. An
    // identifier of com.example.acme must give com.example.acme.input.latency, and the anchors
    // rule out extra text on either side. _Exit leaves without running static destructors.
    EXPECT_EXIT(
        {
            InputProduct::registerProduct(std::make_shared<FakeProductAdapter>());
            LogCapture capture;
            InputPerformance::log("dns", std::nullopt, 2.0);
            const auto entries = capture.entries();
            std::fprintf(stderr, "%s", entries.isEmpty() ? "nothing" : qPrintable(entries[0].category));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^com\\.example\\.acme\\.input\\.latency$");
}

} // namespace
