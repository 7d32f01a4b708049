/*
 * Checks how a failure is read from JSON, written back and thrown as an exception. Reading is
 * lenient for a code of the wrong type but strict for the other fields tried, and a request id in
 * the input is dropped although one set later is written.
 */
#include "core/InputFailure.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"

#include <gtest/gtest.h>

namespace {

// Goes through the configured decoder, so the snake_case keys in the samples meet the same key
// handling as elsewhere.
InputFailure read(const char* json)
{
    return InputCoding::makeDecoder().decode<InputFailure>(QByteArray(json));
}

TEST(InputFailureReading, ErrorCodeWinsOverCode)
{
    const auto failure = read(R"({"error_code":"INPUT_RATE_LIMITED","code":"INPUT_OTHER"})");
    EXPECT_EQ(failure.effectiveCode(), QStringLiteral("INPUT_RATE_LIMITED"));
    // The losing code is still stored; only effectiveCode() and hasCode() prefer errorCode.
    EXPECT_EQ(failure.code, QStringLiteral("INPUT_OTHER"));
    EXPECT_TRUE(failure.hasCode(u"INPUT_RATE_LIMITED"));
    EXPECT_FALSE(failure.hasCode(u"input_rate_limited"));
}

TEST(InputFailureReading, NonTextCodeReadsAsAbsent)
{
    // Status 401 stands beside each odd code to show that the rest of the failure survives.
    for (const char* json :
         {R"({"code":42,"status":401})", R"({"code":{"x":1},"status":401})", R"({"code":null,"status":401})"}) {
        const auto failure = read(json);
        EXPECT_FALSE(failure.effectiveCode().has_value()) << json;
        EXPECT_EQ(failure.status, 401) << json;
    }
}

TEST(InputFailureReading, StrictFieldsFailOnWrongTypes)
{
    // The last two texts are valid JSON but no objects, and 1.5 is a number but no integer.
    for (const char* json : {R"({"status":"401"})", R"({"error_code":5})", R"({"message":["x"]})",
                             R"({"reason":false})", R"({"status":1.5})", "[]", R"("INPUT_X")"}) {
        EXPECT_THROW(read(json), InputDecodingError) << json;
    }
}

TEST(InputFailureReading, RequestIdIsNeverReadButIsWritten)
{
    auto failure = read(R"({"code":"INPUT_X","request_id":"abc","reason":"why","message":"m"})");
    EXPECT_FALSE(failure.requestID.has_value());
    EXPECT_EQ(failure.reason, QStringLiteral("why"));
    failure.requestID = QStringLiteral("f00d");
    failure.status = 500;
    // Keys come out in alphabetical order, and the empty errorCode is left out rather than written
    // as null.
    EXPECT_EQ(InputCoding::makeEncoder().encode(failure),
              QByteArray(R"({"code":"INPUT_X","message":"m","reason":"why","request_id":"f00d","status":500})"));
}

TEST(InputFailureReading, NeitherCodeReads)
{
    const auto failure = read(R"({"message":"Internal"})");
    EXPECT_FALSE(failure.effectiveCode().has_value());
    EXPECT_EQ(failure.message, QStringLiteral("Internal"));
}

TEST(InputFailureThrowing, CarriesCodeAndStatusThroughAThrow)
{
    // Caught by reference to the base class, so the object isn't sliced and the cast below can
    // recover the full failure.
    try {
        throw InputFailure(QStringLiteral("INPUT_LOCK_TIMEOUT"));
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "INPUT_LOCK_TIMEOUT");
        const auto* failure = dynamic_cast<const InputFailure*>(&error);
        ASSERT_NE(failure, nullptr);
        EXPECT_FALSE(failure->status.has_value());
    }
}

} // namespace
