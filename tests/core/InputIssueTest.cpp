/*
 * Checks how an error and the stage at which it struck become an issue with a kind, texts for the
 * user and a text for support. The kind is decided in steps: a recognized code first, then the
 * status, then the stage, where recording suggests the microphone and other stages give unknown.
 * Transport errors and some file errors have kinds of their own. The text tests build issues
 * directly from a kind, with and without kept input, under a fixed locale. Titles and messages
 * follow the locale in force when they are asked for.
 */
#include "core/InputIssue.h"

#include "core/ApplicationInfo.h"
#include "core/FileSystemError.h"
#include "core/InputFailure.h"
#include "core/URLError.h"

#include "support/ScopedLocale.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

namespace {

using Kind = InputIssue::Kind;
using Stage = InputIssue::Stage;

// Written out by hand, so a new stage must be added here or the loops below will pass it over.
constexpr Stage allStages[] = {Stage::preparation, Stage::recording, Stage::processing, Stage::delivery};

// Stores a copy of the error as its static type, so callers must pass the concrete type; through a
// reference to a base class the rest of the error would be cut off. Processing is the default
// stage because its fallback is unknown, which can't be mistaken for a kind chosen by a code or
// status.
template <typename Error>
InputIssue issueOf(const Error& error, Stage stage = Stage::processing)
{
    return InputIssue(std::make_exception_ptr(error), stage);
}

// Sets the fields one by one so that a row can have a status and no code at all. errorCode stays
// empty; tests that need it set it afterwards.
InputFailure failure(std::optional<QString> code, std::optional<int> status)
{
    InputFailure result;
    result.code = std::move(code);
    result.status = status;
    return result;
}

TEST(InputIssue, KindsAndStagesAreNamedAfterTheirCases)
{
    // Compares the whole list in order, so adding, renaming or moving a kind fails here. The names
    // also appear in the support text.
    QStringList kinds;
    for (Kind kind : InputIssue::allKinds) {
        kinds.append(InputIssue::rawValue(kind));
    }
    EXPECT_EQ(kinds, QStringList({"noTarget", "selectionRequired", "recordingTooLong", "secureTarget", "accessibility",
                                  "microphonePermission", "microphoneUnavailable", "noSpeech", "network", "service",
                                  "signIn", "settingsConflict", "storage", "unavailable", "shortcut", "targetChanged",
                                  "pasteUnconfirmed", "unknown"}));
    QStringList stages;
    for (Stage stage : allStages) {
        stages.append(InputIssue::rawValue(stage));
    }
    EXPECT_EQ(stages, QStringList({"preparation", "recording", "processing", "delivery"}));
}

// A code and the kind it must give regardless of everything else.
struct CodeCase
{
    const char* code;
    Kind kind;
};

class InputIssueFromCode : public testing::TestWithParam<CodeCase>
{
};

// The code decides before the status, and before the stage's fallback.
TEST_P(InputIssueFromCode, CodeGivesItsKindWhateverTheStatusAndStage)
{
    const QString code = QString::fromUtf8(GetParam().code);
    // Three statuses times four stages make twelve issues for each code. The statuses are picked
    // to interfere: without a known code, 401 would give signIn and 503 would give service.
    for (std::optional<int> status : {std::optional<int>(), std::optional<int>(401), std::optional<int>(503)}) {
        for (Stage stage : allStages) {
            const InputIssue issue = issueOf(InputFailure(code, status), stage);
            EXPECT_EQ(issue.kind, GetParam().kind) << GetParam().code;
            EXPECT_EQ(issue.stage, stage);
            // An issue made from an error alone doesn't claim that input was kept; that is a
            // separate argument when an issue is built from a kind.
            EXPECT_FALSE(issue.retainedInput);
        }
    }
}

// Several codes share a kind, for example the three for a busy or unavailable microphone. A
// processing timeout counts as service while a lost event connection counts as network, so the
// user gets a different title for each.
INSTANTIATE_TEST_SUITE_P(
    Codes, InputIssueFromCode,
    testing::Values(
        CodeCase{"INPUT_NO_TARGET", Kind::noTarget}, CodeCase{"INPUT_SELECTION_REQUIRED", Kind::selectionRequired},
        CodeCase{"INPUT_AUDIO_TOO_LARGE", Kind::recordingTooLong}, CodeCase{"INPUT_SECURE_TARGET", Kind::secureTarget},
        CodeCase{"INPUT_ACCESSIBILITY_PERMISSION", Kind::accessibility},
        CodeCase{"INPUT_SHORTCUT_UNAVAILABLE", Kind::shortcut},
        CodeCase{"INPUT_MICROPHONE_PERMISSION", Kind::microphonePermission},
        CodeCase{"INPUT_MICROPHONE_BUSY", Kind::microphoneUnavailable},
        CodeCase{"INPUT_AUDIO_UNAVAILABLE", Kind::microphoneUnavailable},
        CodeCase{"INPUT_LOCAL_AUDIO_BUSY", Kind::microphoneUnavailable}, CodeCase{"INPUT_NO_SPEECH", Kind::noSpeech},
        CodeCase{"INPUT_SIGN_IN_REQUIRED", Kind::signIn}, CodeCase{"INPUT_ACCOUNT_CHANGED", Kind::signIn},
        CodeCase{"INPUT_REFRESH_FAILED", Kind::signIn}, CodeCase{"INPUT_REVISION_CONFLICT", Kind::settingsConflict},
        CodeCase{"INPUT_STORAGE_FULL", Kind::storage}, CodeCase{"INPUT_STORAGE_UNAVAILABLE", Kind::storage},
        CodeCase{"INPUT_NOT_ENABLED", Kind::unavailable}, CodeCase{"INPUT_UNAVAILABLE_FOR_USER", Kind::unavailable},
        CodeCase{"INPUT_FEATURE_UNAVAILABLE", Kind::unavailable}, CodeCase{"INPUT_RATE_LIMITED", Kind::service},
        CodeCase{"INPUT_CONCURRENCY_LIMITED", Kind::service}, CodeCase{"INPUT_PROVIDER_ACCESS_DENIED", Kind::service},
        CodeCase{"INPUT_PROVIDER_UNAVAILABLE", Kind::service}, CodeCase{"INPUT_PROCESSING_TIMEOUT", Kind::service},
        CodeCase{"INPUT_EVENT_DISCONNECTED", Kind::network}));

TEST(InputIssue, NoTargetWithStatus429StaysNoTarget)
{
    // Status 429 alone would give service, as the status table below shows.
    EXPECT_EQ(issueOf(InputFailure(QStringLiteral("INPUT_NO_TARGET"), 429)).kind, Kind::noTarget);
}

TEST(InputIssue, ErrorCodeWinsOverCode)
{
    // Both codes are known here and would give different kinds, noSpeech and signIn, so the result
    // tells which one was used.
    InputFailure known = failure(QStringLiteral("INPUT_NO_SPEECH"), std::nullopt);
    known.errorCode = QStringLiteral("INPUT_SIGN_IN_REQUIRED");
    EXPECT_EQ(issueOf(known).kind, Kind::signIn);

    // An unknown errorCode hides a known code: the status decides.
    InputFailure unknownErrorCode = failure(QStringLiteral("INPUT_NO_TARGET"), 503);
    // The steps are peeled off one at a time: 503 gives service; with the status removed the stage
    // decides, which gives unknown while processing and microphoneUnavailable while recording.
    // INPUT_NO_TARGET has no say in any of them.
    unknownErrorCode.errorCode = QStringLiteral("INPUT_SOMETHING_NEW");
    EXPECT_EQ(issueOf(unknownErrorCode).kind, Kind::service);
    unknownErrorCode.status.reset();
    EXPECT_EQ(issueOf(unknownErrorCode).kind, Kind::unknown);
    EXPECT_EQ(issueOf(unknownErrorCode, Stage::recording).kind, Kind::microphoneUnavailable);
}

TEST(InputIssue, CodesAreComparedExactly)
{
    // A different case or a trailing space makes a code unknown. The first has no status and falls
    // through to unknown; the second has 401 and becomes signIn.
    EXPECT_EQ(issueOf(failure(QStringLiteral("input_no_target"), std::nullopt)).kind, Kind::unknown);
    EXPECT_EQ(issueOf(failure(QStringLiteral("INPUT_NO_TARGET "), 401)).kind, Kind::signIn);
}

// Expected kinds for one status at two stages. Where both columns agree, the status decides; where
// they differ, it says nothing and the stage does.
struct StatusCase
{
    std::optional<int> status;
    Kind processing;
    Kind recording;
};

class InputIssueFromStatus : public testing::TestWithParam<StatusCase>
{
};

TEST_P(InputIssueFromStatus, FailureWithoutCodeIsJudgedByStatusThenStage)
{
    const StatusCase& row = GetParam();
    // Processing and recording are enough here, since recording is the stage whose fallback
    // differs from the others.
    EXPECT_EQ(issueOf(failure(std::nullopt, row.status), Stage::processing).kind, row.processing);
    EXPECT_EQ(issueOf(failure(std::nullopt, row.status), Stage::recording).kind, row.recording);
    // A code outside the table is judged the same way.
    EXPECT_EQ(issueOf(failure(QStringLiteral("INPUT_REQUEST_FAILED"), row.status), Stage::processing).kind,
              row.processing);
}

// 499, 500 and 599 mark the edges: 500 and 599 are service, while 499 leaves the choice to the
// stage, as do 403 and 404.
INSTANTIATE_TEST_SUITE_P(Statuses, InputIssueFromStatus,
                         testing::Values(StatusCase{401, Kind::signIn, Kind::signIn},
                                         StatusCase{429, Kind::service, Kind::service},
                                         StatusCase{500, Kind::service, Kind::service},
                                         StatusCase{503, Kind::service, Kind::service},
                                         StatusCase{599, Kind::service, Kind::service},
                                         StatusCase{404, Kind::unknown, Kind::microphoneUnavailable},
                                         StatusCase{403, Kind::unknown, Kind::microphoneUnavailable},
                                         StatusCase{499, Kind::unknown, Kind::microphoneUnavailable},
                                         StatusCase{std::nullopt, Kind::unknown, Kind::microphoneUnavailable}));

// Unlike a failure without a known code, a transport error isn't blamed on the microphone even
// while recording.
TEST(InputIssue, TransportFailureIsNetworkAtEveryStage)
{
    for (Stage stage : allStages) {
        EXPECT_EQ(issueOf(URLError(URLError::timedOut), stage).kind, Kind::network);
        EXPECT_EQ(issueOf(URLError(URLError::notConnectedToInternet), stage).kind, Kind::network);
        // An error number outside the two named ones above is still a transport error; the type
        // decides, not the number.
        EXPECT_EQ(issueOf(URLError(-42), stage).kind, Kind::network);
    }
}

// An errno value with the kind it gives at two stages, read like the status rows.
struct FileErrorCase
{
    int errorNumber;
    Kind processing;
    Kind recording;
};

class InputIssueFromFileError : public testing::TestWithParam<FileErrorCase>
{
};

TEST_P(InputIssueFromFileError, SpacePermissionAndMissingFilesAreStorage)
{
    // The error is built by hand and no file is touched, so conditions such as a full disk can be
    // tried on any machine.
    const FileSystemError error(QStringLiteral("write"), QStringLiteral("/tmp/capture.m4a"), GetParam().errorNumber);
    EXPECT_EQ(issueOf(error, Stage::processing).kind, GetParam().processing);
    EXPECT_EQ(issueOf(error, Stage::recording).kind, GetParam().recording);
}

// EIO and EROFS show that not every file error counts as storage. They fall back to the stage like
// an error of an unknown type.
INSTANTIATE_TEST_SUITE_P(ErrorNumbers, InputIssueFromFileError,
                         testing::Values(FileErrorCase{ENOSPC, Kind::storage, Kind::storage},
                                         FileErrorCase{EACCES, Kind::storage, Kind::storage},
                                         FileErrorCase{EPERM, Kind::storage, Kind::storage},
                                         FileErrorCase{ENOENT, Kind::storage, Kind::storage},
                                         FileErrorCase{EIO, Kind::unknown, Kind::microphoneUnavailable},
                                         FileErrorCase{EROFS, Kind::unknown, Kind::microphoneUnavailable}));

TEST(InputIssue, AnyOtherErrorIsMicrophoneWhileRecordingAndUnknownOtherwise)
{
    // Three awkward inputs: a general exception, a thrown int that no handler for std::exception
    // would catch, and an empty pointer. The empty one must be recognized before any rethrow,
    // because std::rethrow_exception requires a pointer that holds an exception.
    const std::exception_ptr errors[] = {std::make_exception_ptr(std::runtime_error("device gone")),
                                         std::make_exception_ptr(42), std::exception_ptr()};
    for (const std::exception_ptr& error : errors) {
        EXPECT_EQ(InputIssue(error, Stage::recording).kind, Kind::microphoneUnavailable);
        EXPECT_EQ(InputIssue(error, Stage::preparation).kind, Kind::unknown);
        EXPECT_EQ(InputIssue(error, Stage::processing).kind, Kind::unknown);
        EXPECT_EQ(InputIssue(error, Stage::delivery).kind, Kind::unknown);
    }
}

// The English texts of one kind as they read when no input was kept.
struct TextCase
{
    Kind kind;
    const char* title;
    const char* message;
    const char* action;
};

class InputIssueTexts : public testing::TestWithParam<TextCase>
{
protected:
    // A member of the fixture, so it is set up before the test body runs and lasts until the body
    // has ended.
    const ScopedLocale english{QStringLiteral("en_US")};
};

TEST_P(InputIssueTexts, TitleMessageAndActionOfAnIssueWithoutKeptInput)
{
    // Leaves out the third argument, and the expected texts show that this means no kept input.
    const InputIssue issue(GetParam().kind, Stage::processing);
    // Decoded as UTF-8 because some texts hold typographic apostrophes, which Latin-1 decoding
    // would garble.
    EXPECT_EQ(issue.title(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(issue.message(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(issue.actionTitle(), QString::fromUtf8(GetParam().action));
}

// Only network, service and unknown speak of kept input, and only they offer a retry.
TEST_P(InputIssueTexts, KeptInputChangesOnlyTheRetryableKinds)
{
    // Kept input is claimed for every kind, also for those that can't use it, to see that they
    // ignore the claim.
    const InputIssue kept(GetParam().kind, Stage::processing, true);
    const InputIssue dropped(GetParam().kind, Stage::processing, false);
    EXPECT_EQ(kept.title(), dropped.title());
    // keepsInput() depends on the kind and not on the flag: a noTarget issue built with true still
    // answers false.
    EXPECT_EQ(kept.keepsInput(), dropped.keepsInput());
    if (kept.keepsInput()) {
        // For example, a network issue says that there is no recording to retry and offers "Got
        // it" when input was dropped, but offers "Retry" when it was kept.
        EXPECT_NE(kept.message(), dropped.message());
        EXPECT_EQ(kept.actionTitle(), QStringLiteral("Retry"));
    } else {
        EXPECT_EQ(kept.message(), dropped.message());
        EXPECT_EQ(kept.actionTitle(), dropped.actionTitle());
    }
}

// One row for each kind, entered by hand; a new kind isn't noticed here until it gets a row.
// Network and service share their message but not their title. The messages for targetChanged and
// pasteUnconfirmed promise the result for 15 minutes although no kept input is claimed, because
// they speak of the finished text and not of the recording.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InputIssueTexts,
    testing::Values(
        TextCase{Kind::noTarget, "Click a text field first",
                 "Click where you want to type, then use your dictation shortcut again.", "Got it"},
        TextCase{Kind::selectionRequired, "Select some text first",
                 "Select the text you want to translate, then use the translation shortcut again.", "Got it"},
        TextCase{Kind::recordingTooLong, "Recording is too large", "Record a shorter message, then try again.",
                 "Got it"},
        TextCase{Kind::secureTarget, "Password field protected",
                 "Voice input is disabled in password fields. Choose a regular text field instead.", "Got it"},
        TextCase{Kind::accessibility, "Allow text insertion",
                 "Open settings to let Quibrel turn on your desktop’s assistive technologies, which typing into "
                 "other apps needs. If they stay off, turn them on in your desktop’s accessibility settings, then "
                 "return here.",
                 "Open settings"},
        TextCase{Kind::microphonePermission, "Allow microphone access",
                 "Allow Quibrel to use your microphone, then try speaking again.", "Open settings"},
        TextCase{Kind::microphoneUnavailable, "Microphone unavailable",
                 "Check that your microphone is connected and available in Sound settings, then record again.",
                 "Open settings"},
        TextCase{Kind::noSpeech, "No speech detected", "Try speaking again with your microphone nearby.", "Got it"},
        TextCase{Kind::network, "Connection interrupted",
                 "Try your dictation shortcut again shortly. There is no recording available to retry.", "Got it"},
        TextCase{Kind::service, "Please try again shortly",
                 "Try your dictation shortcut again shortly. There is no recording available to retry.", "Got it"},
        TextCase{Kind::signIn, "Sign in to continue",
                 "Open your account and sign in again, then start a new dictation.", "Open account"},
        TextCase{Kind::settingsConflict, "Review your input settings",
                 "Your input settings changed on another device. Review them before recording again.",
                 "Review settings"},
        TextCase{Kind::storage, "Could not save this recording",
                 "Check the free space on this computer, then record again. If this continues, contact support.",
                 "Contact support"},
        TextCase{Kind::unavailable, "Voice input unavailable",
                 "Voice input is not available for this account right now. Contact support if this continues.",
                 "Contact support"},
        TextCase{Kind::shortcut, "Shortcut needs setup",
                 "Check your shortcut in setup. Another app may be using the same keys.", "Open settings"},
        TextCase{Kind::targetChanged, "Text ready to copy",
                 "The input location changed. Copy your text and paste it where you want it. Your result is "
                 "available for 15 minutes.",
                 "Copy text"},
        TextCase{Kind::pasteUnconfirmed, "Check your text field",
                 "We could not confirm insertion. Check the text field before pasting again to avoid duplicates. "
                 "Your result is available for 15 minutes.",
                 "Copy text"},
        TextCase{Kind::unknown, "This input did not finish",
                 "Try your dictation shortcut again. If this continues, copy the diagnostic details and contact "
                 "support.",
                 "Got it"}));

TEST(InputIssueTexts, MessagesOfKeptInput)
{
    const ScopedLocale english(QStringLiteral("en_US"));
    // Network and service share this message too. Unknown has its own, which points to the
    // diagnostic details, since waiting for a connection may not help there.
    const QString retry = QStringLiteral(
        "Your input is kept on this computer for up to 15 minutes. Retry when the connection or service is available. "
        "Starting a new recording or dismissing this message discards it.");
    EXPECT_EQ(InputIssue(Kind::network, Stage::processing, true).message(), retry);
    EXPECT_EQ(InputIssue(Kind::service, Stage::processing, true).message(), retry);
    EXPECT_EQ(
        InputIssue(Kind::unknown, Stage::processing, true).message(),
        QStringLiteral("Your input is kept on this computer for up to 15 minutes. Try again, or copy the diagnostic "
                       "details and contact support. Dismissing this message discards the saved input."));
}

TEST(InputIssue, OnlyNetworkServiceAndUnknownKeepInput)
{
    // Runs over all kinds and collects names, so a wrong answer shows up as a name too many or
    // missing. The order follows allKinds.
    QStringList keeping;
    for (Kind kind : InputIssue::allKinds) {
        if (InputIssue(kind, Stage::processing).keepsInput()) {
            keeping.append(InputIssue::rawValue(kind));
        }
    }
    EXPECT_EQ(keeping, QStringList({"network", "service", "unknown"}));
}

TEST(InputIssueTexts, FollowTheCurrentLocaleWithEnglishFallback)
{
    // Built once, before either locale is set. The same issue then answers in German and in
    // English, so its texts can't be fixed at construction.
    const InputIssue issue(Kind::network, Stage::processing, true);
    {
        // The inner block ends this locale before the English one begins, so the two never
        // overlap.
        const ScopedLocale german(QStringLiteral("de_DE"));
        EXPECT_EQ(issue.title(), QStringLiteral("Verbindung unterbrochen"));
        EXPECT_EQ(issue.actionTitle(), QStringLiteral("Erneut versuchen"));
        // The test table has no entry for the message.
        EXPECT_TRUE(issue.message().startsWith(QStringLiteral("Your input is kept on this computer")));
    }
    const ScopedLocale english(QStringLiteral("en_US"));
    EXPECT_EQ(issue.title(), QStringLiteral("Connection interrupted"));
}

TEST(InputIssue, SupportTextNamesVersionSystemKindAndStage)
{
    // Passes its own entries, so the expected version and build don't depend on the program that
    // runs the tests.
    const ApplicationInfo application({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.0")},
                                       {QStringLiteral("CFBundleVersion"), QStringLiteral("212")}});
    const InputIssue issue(Kind::microphonePermission, Stage::recording);
    // The system name differs between machines, so the expected text asks Qt for it instead of
    // fixing one. Kind and stage appear under their raw names and not as translated titles, which
    // keeps those lines the same in any language.
    EXPECT_EQ(issue.supportText(application),
              QStringLiteral("Quibrel 1.4.0 (212)\n") + QSysInfo::prettyProductName() +
                  QStringLiteral("\nInput issue: microphonePermission\nStage: recording"));
}

TEST(InputIssue, SupportTextReadsUnknownForMissingVersionOrBuild)
{
    const InputIssue issue(Kind::storage, Stage::delivery);
    // Version and build are replaced separately: with neither present both read unknown, while the
    // case below keeps build 9 beside an unknown version.
    EXPECT_TRUE(issue.supportText(ApplicationInfo()).startsWith(QStringLiteral("Quibrel unknown (unknown)\n")));
    // An entry that is no text counts as missing.
    const ApplicationInfo numeric(
        {{QStringLiteral("CFBundleShortVersionString"), 14}, {QStringLiteral("CFBundleVersion"), QStringLiteral("9")}});
    EXPECT_TRUE(issue.supportText(numeric).startsWith(QStringLiteral("Quibrel unknown (9)\n")));
    // The stage is the last line and nothing follows it, not even a line break.
    EXPECT_FALSE(issue.supportText(numeric).endsWith(u'\n'));
    // The running application knows its own version.
    EXPECT_FALSE(issue.supportText().startsWith(QStringLiteral("Quibrel unknown")));
}

} // namespace
