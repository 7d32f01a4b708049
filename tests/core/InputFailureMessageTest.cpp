/*
 * Checks which sentence a failure shows to the user. Each table row fills a failure with an
 * errorCode, a code and a status, and the parameterized test compares the sentence that comes
 * back. The rows pin the order of choice: errorCode hides code, a recognized code picks its own
 * sentence, and otherwise 401 asks the user to sign in while the other statuses tried give a
 * general sentence. The locale is set before each lookup because the sentence depends on it, and a
 * last test repeats the lookup in German.
 */
#include "core/InputFailure.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row of the table. An empty optional means the failure lacks that part, which differs from a
// part that is present but not recognized.
struct MessageCase
{
    std::optional<QString> errorCode;
    std::optional<QString> code;
    std::optional<int> status;
    const char* expected;
};

// Sentences that several rows share are named once, so codes meant to read alike can't drift apart
// in the table.
const char* const microphoneBusy = "The microphone is still in use. End the other recording or call, then try again.";
const char* const notEnabled = "Voice input is not enabled for this account yet.";
const char* const waitForInput = "Wait for the current input to finish, then try again.";
const char* const providerUnavailable = "Voice processing is temporarily unavailable. Please try again later.";
const char* const signIn = "Open Quibrel and sign in to use voice input.";
const char* const interrupted = "Something interrupted this input. Please try again.";

// Leaves errorCode empty, so the row tests the choice by code and status alone.
MessageCase withCode(const char* code, const char* expected, std::optional<int> status = std::nullopt)
{
    return {std::nullopt, QString::fromLatin1(code), status, expected};
}

class UserMessage : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(UserMessage, FollowsTheCodeThenTheStatus)
{
    // Must exist before userMessage() is called, or the result would depend on the language of the
    // machine running the tests.
    const ScopedLocale english(QStringLiteral("en_US"));
    InputFailure failure;
    failure.errorCode = GetParam().errorCode;
    failure.code = GetParam().code;
    failure.status = GetParam().status;
    // Every row carries this text and none expects it, so a userMessage() that passed the
    // service's wording on would fail.
    failure.message = QStringLiteral("The service's own words");
    EXPECT_EQ(failure.userMessage(), QString::fromUtf8(GetParam().expected));
}

// Matching is exact: "INPUT_RATE_LIMITED " with a trailing space and status 403 gives the general
// sentence, as does the lower-case spelling.
INSTANTIATE_TEST_SUITE_P(
    InputFailure, UserMessage,
    ::testing::Values(
        withCode("INPUT_MICROPHONE_BUSY", microphoneBusy), withCode("INPUT_AUDIO_UNAVAILABLE", microphoneBusy),
        withCode("INPUT_FOREGROUND_REQUIRED", "Keep Quibrel open briefly while the microphone starts."),
        withCode("INPUT_MICROPHONE_PERMISSION",
                 "Allow microphone access in Settings, then activate voice input again."),
        withCode("INPUT_LOCAL_AUDIO_BUSY", "Finish the current recording or translation before starting voice input."),
        withCode("INPUT_NO_SPEECH", "No speech detected. Try speaking again."),
        withCode("INPUT_REVISION_CONFLICT", "These settings changed on another device. Your local edit is saved; "
                                            "review the cloud version before editing again."),
        withCode("INPUT_NOT_ENABLED", notEnabled), withCode("INPUT_UNAVAILABLE_FOR_USER", notEnabled),
        withCode("INPUT_FEATURE_UNAVAILABLE", notEnabled, 403), withCode("INPUT_RATE_LIMITED", waitForInput, 429),
        withCode("INPUT_CONCURRENCY_LIMITED", waitForInput),
        withCode("INPUT_PROVIDER_ACCESS_DENIED", providerUnavailable),
        withCode("INPUT_PROVIDER_UNAVAILABLE", providerUnavailable),
        // A known code wins over the status.
        withCode("INPUT_SIGN_IN_REQUIRED", signIn),
        withCode("INPUT_NO_SPEECH", "No speech detected. Try speaking again.", 401),
        withCode("INPUT_TARGET_CHANGED", "The text field changed. Tap Insert to use the result here."),
        // errorCode wins over code.
        MessageCase{QStringLiteral("INPUT_RATE_LIMITED"), QStringLiteral("INPUT_NO_SPEECH"), std::nullopt,
                    waitForInput},
        MessageCase{QStringLiteral("INPUT_SOMETHING_NEW"), QStringLiteral("INPUT_NO_SPEECH"), 500, interrupted},
        // Unknown or missing codes follow the status.
        MessageCase{std::nullopt, std::nullopt, 401, signIn}, MessageCase{std::nullopt, std::nullopt, 500, interrupted},
        MessageCase{std::nullopt, std::nullopt, std::nullopt, interrupted},
        withCode("INPUT_REQUEST_FAILED", interrupted, 500), withCode("INPUT_REQUEST_FAILED", signIn, 401),
        withCode("INPUT_STORAGE_UNAVAILABLE", interrupted), withCode("input_rate_limited", interrupted),
        withCode("INPUT_RATE_LIMITED ", interrupted, 403)));

TEST(InputFailureUserMessage, IsLookedUpInTheUsersLanguage)
{
    const ScopedLocale german(QStringLiteral("de_DE"));
    EXPECT_EQ(InputFailure(QStringLiteral("INPUT_RATE_LIMITED")).userMessage(),
              QStringLiteral("Warte, bis die laufende Eingabe fertig ist, und versuche es dann noch einmal."));
    // The code is unknown, so 401 picks the sentence; texts chosen by status are translated too.
    EXPECT_EQ(InputFailure(QStringLiteral("INPUT_UNKNOWN"), 401).userMessage(),
              QStringLiteral("Öffne Quibrel und melde dich an, um die Spracheingabe zu nutzen."));
    // The German table lacks this key.
    EXPECT_EQ(InputFailure(QStringLiteral("INPUT_NO_SPEECH")).userMessage(),
              QStringLiteral("No speech detected. Try speaking again."));
}

} // namespace
