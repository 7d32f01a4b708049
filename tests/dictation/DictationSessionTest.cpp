/*
 * Tests how a dictation is started, stopped, refused and reset, and what the session keeps or
 * reports afterwards. The fixture stores the finished guides first; startSignedIn() then starts
 * the model and opens the account, and a test goes on to listen and record or to provoke a
 * refusal. The recorder, keyboard, permissions and clock are fakes that a test changes before or
 * during that course, while the model and its session run for real. A refused start leaves either
 * an issue of the preparation stage, a move to another page, a message, or nothing at all.
 * Productivity and sign-out are tested by calling the session directly.
 */
#include "support/AppModelFixture.h"

#include "core/InputCredentials.h"
#include "core/WrenikRefreshError.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/MacAudioRecorder.h"
#include "support/AppModelTesting.h"
#include "support/AwaitTask.h"
#include "support/Emissions.h"
#include "support/FakeClipboard.h"
#include "support/FakeFocusedElementReader.h"
#include "support/FakeKeyEventSource.h"
#include "support/FakeMicrophone.h"
#include "support/FakeMicrophonePermission.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// A signed-in user who has completed the voice-input guide and seen the product tour, with a
// focused text field: a start goes straight to recording.
class DictationControl : public AppModelFixture
{
public:
    void SetUp() override
    {
        // Both flags have to be in the settings before the model starts. The second belongs to one
        // user, so another account would still be led to the guide. Tests that want a guide open
        // remove a flag again before start().
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        settings->setValue(AppModel::inputGuideKey(user), true);
    }

    void startSignedIn()
    {
        // The account is opened after the model has started; without openStore() the user counts
        // as signed out, which some cases below make use of.
        start();
        openStore();
        ASSERT_EQ(model->account()->userID(), user);
    }
};

TEST_F(DictationControl, TheMicrophoneActivityAndRecordingTimeFollowTheRecorderChangeByChange)
{
    startSignedIn();
    // What the recorder published, with repeats of the same value folded.
    std::vector<MicrophoneActivity> published;
    // The model is the context object, so the connection ends when the model is destroyed. Folding
    // turns silent, silent, loud into silent, loud, which is what a listener that reports only
    // changes should pass on.
    QObject::connect(recorder.get(), &MacAudioRecorder::activityChanged, model.get(), [this, &published] {
        if (published.empty() || published.back() != recorder->activity()) {
            published.push_back(recorder->activity());
        }
    });
    // Both recorders of signals are set up before listening starts, so the first change is not
    // missed.
    Emissions<MicrophoneActivity> activity(session(), &DictationSession::microphoneActivityChanged,
                                           [this] { return session().microphoneActivity(); });
    Emissions<double> elapsed(session(), &DictationSession::recordingElapsedChanged,
                              [this] { return session().recordingElapsed(); });

    // Listening must have been reached before record() has anything to feed.
    startListening();
    record(0.5);
    // The level has to rise above near silence, which shows that the fake sound really passes
    // through the recorder to the session.
    EXPECT_GT(session().microphoneActivity().level, 0.03);
    EXPECT_EQ(session().microphoneActivity(), recorder->activity());
    // Accepts 0.45 to 0.55 seconds, as the time is counted in steps of sound and may not end
    // exactly on the half second.
    EXPECT_NEAR(session().recordingElapsed(), 0.5, 0.05);

    session().resetDictation();
    // The reset does not wait for the recorder to stop, so the test does; only then is the last
    // activity known.
    ASSERT_TRUE(settleWithin([this] { return !recorder->isRecording(); }));
    EXPECT_EQ(session().microphoneActivity(), MicrophoneActivity::silent());

    EXPECT_TRUE(activity.firedOnlyOnChanges());
    EXPECT_TRUE(elapsed.firedOnlyOnChanges());
    // The recorder's silent start repeats the idle value: the session passes on only the changes.
    if (!published.empty() && published.front() == MicrophoneActivity::silent()) {
        published.erase(published.begin());
    }
    // Equal lists mean that no change was lost, repeated or put in a different order on the way
    // from the recorder to the session.
    EXPECT_EQ(activity.values, published);
    // Half a second gives at least ten updates, so the displayed time runs on in small steps.
    EXPECT_GE(elapsed.values.size(), 10u);
}

// The shortcut and the recorder are shared with the composition root and may outlive the model:
// once it has gone, none of their callbacks reaches the session it held.
TEST_F(DictationControl, TheEnginesCallbacksGoWithTheModel)
{
    // No account is needed here, since the callbacks are in place once the model has started.
    start();
    // Shows that the callbacks were set in the first place; without this the checks after the
    // reset could pass for the wrong reason.
    ASSERT_TRUE(shortcut->onAction && shortcut->onTranslateSelection && recorder->onLimit && recorder->onFailure);
    model.reset();
    // An empty function is false. The shortcut and the recorder are still alive here, held by the
    // fixture.
    EXPECT_FALSE(shortcut->onAction);
    EXPECT_FALSE(shortcut->onTranslateSelection);
    EXPECT_FALSE(recorder->onLimit);
    EXPECT_FALSE(recorder->onFailure);
}

// The Fn shortcut is offered only where the session's keyboard reports Fn; the others always are.
TEST_F(DictationControl, TheFnShortcutIsSupportedOnlyWhereTheKeyboardReportsIt)
{
    start();
    EXPECT_TRUE(session().shortcutSupported(ShortcutChoice::fn));
    // Changed while the model is running, so the answer must be asked of the keyboard each time
    // and not remembered from the start.
    keys->reportsFn = false;
    EXPECT_FALSE(session().shortcutSupported(ShortcutChoice::fn));
    EXPECT_TRUE(session().shortcutSupported(ShortcutChoice::controlOption));
    EXPECT_TRUE(session().shortcutSupported(ShortcutChoice::rightOption));
}

TEST_F(DictationControl, AStartWhileLiveTranslationRunsIsRefusedWithAMessage)
{
    startSignedIn();
    // The translation has to be running for the refusal to be about it, hence the assertion.
    ASSERT_TRUE(startTranslation());

    session().startDictation(false);
    // Gives the start a turn of the event loop, in which a recording begun by mistake would show.
    QCoreApplication::processEvents();
    // This refusal is a message of the model; the dictation stays idle and does not turn to
    // failed.
    EXPECT_EQ(model->message(), QStringLiteral("Stop live translation before starting voice input."));
    EXPECT_EQ(session().phase(), DictationPhase::idle);
    EXPECT_FALSE(recorder->isRecording());
}

// Live translation never starts beside the product tour, the voice-input guide or a dictation.
TEST_F(DictationControl, LiveTranslationWaitsForTheTourTheGuideAndTheDictation)
{
    startSignedIn();
    // The blockers are put in place one at a time and removed again before the next, so a refusal
    // can come only from the one present.
    AppModelTesting::placeProductJourney(*model, ProductJourney{});
    EXPECT_FALSE(startTranslation());
    AppModelTesting::placeProductJourney(*model, std::nullopt);
    AppModelTesting::placeInputJourney(*model, InputJourney{});
    EXPECT_FALSE(startTranslation());
    AppModelTesting::placeInputJourney(*model, std::nullopt);

    startListening();
    EXPECT_FALSE(startTranslation());
    session().resetDictation();
    // The translation may start directly after the reset, which shows that the refusals left
    // nothing behind.
    EXPECT_TRUE(startTranslation());
}

// A recording's length in seconds and whether it must be handed on.
struct RecordingLength
{
    const char* name;
    double seconds;
    bool sent;
};

// Signed in and with the guides done, so only the length of the recording can decide the outcome.
class DictationRecordingLength : public DictationControl, public ::testing::WithParamInterface<RecordingLength>
{
};

// A release of the shortcut within 0.25 s of recording is a touch, not a dictation: back to idle,
// no issue and no file. A longer recording is handed on.
TEST_P(DictationRecordingLength, AShortRecordingIsDroppedWithoutAWord)
{
    startSignedIn();
    startListening();
    record(GetParam().seconds);
    // Stands for the release of the shortcut; the session decides at this point whether the
    // recording was long enough.
    session().finishDictation();
    ASSERT_TRUE(serveUntil([this] { return session().phase() != DictationPhase::listening; }));

    // For the longer recording it is enough that the phase is not idle. No answer is prepared on
    // the service, so how that dictation ends is not checked here.
    if (GetParam().sent) {
        EXPECT_NE(session().phase(), DictationPhase::idle);
        return;
    }
    EXPECT_EQ(session().phase(), DictationPhase::idle);
    EXPECT_EQ(session().inputIssue(), std::nullopt);
    // A dropped touch has to clean up as fully as a finished dictation: the shortcut is free, the
    // recorder has stopped and the file is gone.
    EXPECT_FALSE(shortcut->active());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(serveUntil([] { return captureFiles().isEmpty(); })) << captureFiles().join(u',').toStdString();
}

// The two lengths lie just below and just above the limit of 0.25 seconds.
INSTANTIATE_TEST_SUITE_P(Lengths, DictationRecordingLength,
                         ::testing::Values(RecordingLength{"touch", 0.2, false}, RecordingLength{"speech", 0.3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictationControl, AFinishWhilePreparingStopsTheRecordingOnceItRuns)
{
    startSignedIn();
    session().startDictation(false);
    // This finish comes directly after the start, before the phase is known to be preparing. The
    // wait that follows shows that the start still goes ahead.
    session().finishDictation();
    ASSERT_TRUE(settle([this] { return session().phase() == DictationPhase::preparing; }));
    // The second finish arrives while preparing, when there is no recording to stop yet; it has to
    // be remembered and carried out once the recorder runs.
    session().finishDictation();
    ASSERT_TRUE(settle([this] { return session().phase() == DictationPhase::idle && !recorder->isRecording(); }));
    EXPECT_EQ(session().inputIssue(), std::nullopt);
    // The microphone did start, so idle was reached by stopping a recording and not by giving up
    // the start.
    EXPECT_GE(microphone->starts, 1);
}

// One obstacle to a start and what the user gets instead: an issue, another page, the guide, or
// nothing.
struct Preflight
{
    const char* name;
    // Runs before the model starts, so that the changed settings and permissions are the ones the
    // model begins with.
    std::function<void(DictationControl&)> arrange;
    // False leaves out openStore(), so the start meets a user who is not signed in.
    bool signedIn;
    // The issue the start ends with, if any.
    std::optional<InputIssue::Kind> issue;
    AppModel::Page page;
    // How often the window must be brought up: once when the user is sent to another page, and not
    // at all otherwise.
    int windowsShown;
    bool guideOpens;
};

// Inherits stored guide flags, which the cases about the tour and the guide remove again.
class DictationPreflight : public DictationControl, public ::testing::WithParamInterface<Preflight>
{
};

TEST_P(DictationPreflight, RefusesOrRedirectsAStartThatCannotRecord)
{
    // The order matters: arrange, then start, then open the account.
    GetParam().arrange(*this);
    start();
    if (GetParam().signedIn) {
        openStore();
    }
    // The page at this moment is the one a case expects to find again when it gives no page of its
    // own.
    const AppModel::Page before = model->page();
    session().startDictation(false);
    // Ends early when an issue or the guide appears. The cases that show neither wait out the half
    // second, so the result is not asserted.
    settle([this] { return session().inputIssue().has_value() || model->inputJourney().has_value(); },
           std::chrono::milliseconds(500));

    // Holds in all the cases: a start that is refused or redirected must not have opened the
    // microphone.
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(model->page(), GetParam().page == AppModel::Page::translation ? before : GetParam().page);
    EXPECT_EQ(windowsShown, GetParam().windowsShown);
    EXPECT_EQ(model->inputJourney().has_value(), GetParam().guideOpens);
    // With an issue the phase is failed and the shortcut is released; without one the session has
    // to look as if nothing had been started.
    if (GetParam().issue) {
        ASSERT_TRUE(session().inputIssue().has_value());
        EXPECT_EQ(session().inputIssue()->kind, *GetParam().issue);
        EXPECT_EQ(session().inputIssue()->stage, InputIssue::Stage::preparation);
        EXPECT_EQ(session().phase(), DictationPhase::failed);
        EXPECT_FALSE(shortcut->active());
    } else {
        EXPECT_EQ(session().inputIssue(), std::nullopt);
        EXPECT_EQ(session().phase(), DictationPhase::idle);
    }
}

// Page::translation stands for "unchanged".
INSTANTIATE_TEST_SUITE_P(
    Starts, DictationPreflight,
    ::testing::Values(
        Preflight{"tourOpen", [](DictationControl& t) { t.settings->remove(QStringLiteral("product.guide.v1")); }, true,
                  std::nullopt, AppModel::Page::translation, 0, false},
        Preflight{"signedOut", [](DictationControl&) {}, false, std::nullopt, AppModel::Page::account, 1, false},
        Preflight{"guideNotCompleted", [](DictationControl& t) { t.settings->remove(AppModel::inputGuideKey(t.user)); },
                  true, std::nullopt, AppModel::Page::home, 1, true},
        Preflight{"noMicrophone", [](DictationControl& t) { t.microphonePermission->authorized = false; }, true,
                  InputIssue::Kind::microphonePermission, AppModel::Page::translation, 0, false},
        Preflight{"noAccessibility", [](DictationControl& t) { t.reader->trusted = false; }, true,
                  InputIssue::Kind::accessibility, AppModel::Page::translation, 0, false},
        Preflight{"noKeyboard", [](DictationControl& t) { t.keys->available = false; }, true,
                  InputIssue::Kind::shortcut, AppModel::Page::translation, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictationControl, AStartWithoutAFocusedFieldEndsAsNoTarget)
{
    // Removed before the model starts, so there is no text field to take as the target when the
    // dictation begins.
    reader->focused.reset();
    startSignedIn();
    session().startDictation(false);
    // Unlike in the cases above, an issue must come here, so the wait itself is asserted and the
    // dereference after it is valid.
    ASSERT_TRUE(settle([this] { return session().inputIssue().has_value(); }));
    EXPECT_EQ(session().inputIssue()->kind, InputIssue::Kind::noTarget);
    EXPECT_EQ(session().phase(), DictationPhase::failed);
    EXPECT_FALSE(recorder->isRecording());
}

// The recorder's failure resets the dictation first, so its issue belongs to the preparation.
TEST_F(DictationControl, ARecorderFailureWhileRecordingShowsAnIssueOfThePreparation)
{
    startSignedIn();
    startListening();
    record(0.5);
    // Fails the device in the middle of a recording that has already taken in sound, as when a
    // microphone is unplugged.
    microphone->fail();
    ASSERT_TRUE(settle([this] { return session().inputIssue().has_value(); }));
    EXPECT_EQ(session().inputIssue()->kind, InputIssue::Kind::microphoneUnavailable);
    EXPECT_EQ(session().inputIssue()->stage, InputIssue::Stage::preparation);
    EXPECT_EQ(session().phase(), DictationPhase::failed);
}

TEST_F(DictationControl, LosingAccessibilityWhileListeningResetsTheDictation)
{
    startSignedIn();
    startListening();
    // The permission is withdrawn while the session is listening. The model learns of it through
    // the refresh, which has to be awaited before the checks.
    reader->trusted = false;
    awaitTask(model->refreshPermissions());
    EXPECT_FALSE(model->accessibilityAllowed());
    // Without the permission the shortcut cannot be offered, so its key source is stopped as well.
    EXPECT_FALSE(model->shortcutAvailable());
    EXPECT_FALSE(keys->isRunning());
    // A reset and not a failure: the phase goes to idle and no issue is shown, unlike when the
    // microphone fails.
    EXPECT_EQ(session().phase(), DictationPhase::idle);
    EXPECT_EQ(session().inputIssue(), std::nullopt);
    // The recorder may stop a little later than the phase changes, so this is waited for.
    EXPECT_TRUE(serveUntil([this] { return !recorder->isRecording(); }));
}

TEST_F(DictationControl, TheShortcutAtTheGuidesShortcutStepIsOnlyRecognised)
{
    startSignedIn();
    InputJourney journey;
    // The step at which the user is asked to try the shortcut; pressing it must tick off the step
    // and not begin a dictation.
    journey.step = InputJourney::Step::shortcut;
    AppModelTesting::placeInputJourney(*model, journey);

    keys->press(KeyEventSource::Key::leftControl);
    keys->press(KeyEventSource::Key::leftAlt);
    // The two keys count as the shortcut only when held for the start delay, so the clock is moved
    // on by that time before they are released.
    clock->advance(GlobalShortcut::startDelay);
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->inputJourney().has_value());
    EXPECT_TRUE(model->inputJourney()->shortcutDetected);
    keys->release(KeyEventSource::Key::leftAlt);
    keys->release(KeyEventSource::Key::leftControl);
    // Waits out its time after the release, so that a dictation started by mistake would have a
    // chance to show.
    settle([this] { return false; }, std::chrono::milliseconds(100));

    EXPECT_EQ(session().phase(), DictationPhase::idle);
    EXPECT_FALSE(recorder->isRecording());
    // The count of starts also catches a recording that began and had already ended again.
    EXPECT_EQ(microphone->starts, 0);
}

// Whether telemetry is on decides whether the copied text ends with an event id.
struct SupportDetails
{
    const char* name;
    bool telemetry;
};

// The launch arguments are still open when the test body begins, because SetUp does not start the
// model.
class DictationSupportDetails : public DictationControl, public ::testing::WithParamInterface<SupportDetails>
{
};

// The support details are the issue's own lines, and the telemetry event's id (lower case) when one
// was recorded.
TEST_P(DictationSupportDetails, CopiesTheIssuesLinesAndTheEventId)
{
    // Has to be set before startSignedIn(), since the model takes its launch arguments when it
    // starts.
    if (!GetParam().telemetry) {
        launchEnvironment.arguments = QStringList{QStringLiteral("-WrenikClientTelemetryDisabled")};
    }
    // Denying the microphone is a simple way to get an issue without recording or using the
    // service.
    microphonePermission->authorized = false;
    startSignedIn();
    session().copySupportDetails();
    EXPECT_EQ(clipboard->writes, 0) << "nothing to copy without an issue";

    session().startDictation(false);
    ASSERT_TRUE(settle([this] { return session().inputIssue().has_value(); }));
    session().copySupportDetails();
    ASSERT_TRUE(clipboard->text().has_value());
    // Copied into a local variable so that the whole text can be compared with the issue's own
    // lines.
    const QString details = *clipboard->text();
    const QString lines = session().inputIssue()->supportText();
    // Only the end is fixed, with the kind and the stage; the lines before it are left open.
    EXPECT_TRUE(lines.endsWith(QStringLiteral("\nInput issue: microphonePermission\nStage: preparation")))
        << lines.toStdString();

    if (!GetParam().telemetry) {
        EXPECT_EQ(details, lines);
        return;
    }
    // One event in all, so the id compared next can only belong to this issue.
    ASSERT_EQ(telemetry->events().size(), 1);
    const QString id = telemetry->events().first().id.toString(QUuid::WithoutBraces).toLower();
    EXPECT_EQ(details, lines + QStringLiteral("\nEvent: ") + id);
    // Checks the form independently of the conversion above: groups of 8, 4, 4, 4 and 12
    // lower-case hexadecimal digits, closing the text.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("\nEvent: [0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            .match(details)
            .hasMatch())
        << details.toStdString();
}

// The two cases differ in a single line of the copied text, the event id.
INSTANTIATE_TEST_SUITE_P(Telemetry, DictationSupportDetails,
                         ::testing::Values(SupportDetails{"recorded", true}, SupportDetails{"switchedOff", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused refresh as the service reports it, by status and code, and whether it must sign the
// user out.
struct RefreshFailure
{
    const char* name;
    int status;
    const char* code;
    bool endsSession;
};

// Does not use startSignedIn(), because the test needs the credentials of the stored session
// before the model starts.
class DictationRefreshFailure : public DictationControl, public ::testing::WithParamInterface<RefreshFailure>
{
};

// A refresh failure that ends the stored session signs the user out without an issue; any other
// refresh failure is an ordinary issue.
TEST_P(DictationRefreshFailure, AnEndedSessionSignsOutInsteadOfShowingAnIssue)
{
    // Set beforehand so that its removal on sign-out can be seen.
    settings->setValue(QStringLiteral("accountIsGuest"), false);
    // The credentials are kept because the error has to name the session it is about.
    const InputCredentials credentials = storeSession();
    start();
    ASSERT_EQ(model->account()->userID(), user);

    // The identity is built from the stored refresh token and generation, so the failure concerns
    // the session in use and not an earlier one.
    session().fail(std::make_exception_ptr(
        WrenikRefreshError(GetParam().status, QString::fromLatin1(GetParam().code), std::nullopt,
                           WrenikRefreshIdentity(credentials.refreshToken, credentials.generation))));
    // Waits for either outcome, a sign-out or an issue, so a wrong one is caught by the checks
    // below and not by running out of time.
    ASSERT_TRUE(serveUntil([this] { return !model->account()->userID() || session().inputIssue(); }));

    if (GetParam().endsSession) {
        // Ending the session clears the stored credentials and the guest flag and leads to the
        // account page; an issue on top would offer nothing more.
        EXPECT_EQ(session().inputIssue(), std::nullopt);
        EXPECT_EQ(model->page(), AppModel::Page::account);
        EXPECT_FALSE(sessionStored());
        EXPECT_FALSE(settings->contains(QStringLiteral("accountIsGuest")));
    } else {
        // The session survives a failure that may pass, so the user can try again without signing
        // in.
        EXPECT_EQ(model->account()->userID(), user);
        EXPECT_EQ(session().phase(), DictationPhase::failed);
        EXPECT_TRUE(sessionStored());
    }
}

// One code for a session that is over and one for a service that is only unavailable for now.
INSTANTIATE_TEST_SUITE_P(Refresh, DictationRefreshFailure,
                         ::testing::Values(RefreshFailure{"revoked", 401, "SESSION_REVOKED", true},
                                           RefreshFailure{"serviceDown", 503, "REFRESH_UNAVAILABLE", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A finished job counts once, over the time since its recording started, and the figures are
// stored under the user's upper-case id; a translated selection never counts.
TEST_F(DictationControl, AFinishedJobCountsOnceAndIsStoredUnderTheUsersKey)
{
    startSignedIn();
    startListening();
    // The time since listening began is what the words are measured against, here 10 seconds for
    // 40 words.
    clock->advance(std::chrono::seconds(10));
    const QString forty = QStringList(40, QStringLiteral("word")).join(u' ');
    const QUuid job = QUuid::createUuid();
    // The first two calls carry the same job id and count as one; the third has a new id but is
    // marked as not to be counted. Had all three counted, the words would come to 120 and not 40.
    session().recordProductivity(job, forty, true);
    session().recordProductivity(job, forty, true);
    session().recordProductivity(QUuid::createUuid(), forty, false);

    const InputProductivity expected{40, 1, 50.0};
    EXPECT_EQ(model->productivity(), expected);
    // The id in the key is written without braces and in upper case, so a lower-case key would
    // miss the stored figures.
    const QString key = QStringLiteral("input.metrics.") + user.toString(QUuid::WithoutBraces).toUpper();
    // Read back from the settings, which shows that the figures were saved and not only held by
    // the model.
    EXPECT_EQ(InputProductivity::decode(settings->value(key).toByteArray()), expected);
}

// The recording's length is measured on the continuous clock: the user setting the system time
// back or forward while speaking changes neither the words per minute nor the time saved.
class DictationWallClock : public DictationControl, public ::testing::WithParamInterface<int>
{
};

// The step lies between two advances of 4 and 6 seconds, so the continuous clock says 10 seconds
// in all. Measured on the wall clock, a step of -8 would give 2 seconds and a step of 8 would give
// 18.
TEST_P(DictationWallClock, TheRecordingsLengthIgnoresAWallClockStep)
{
    startSignedIn();
    startListening();
    clock->advance(std::chrono::seconds(4));
    clock->shiftWallClock(std::chrono::seconds(GetParam()));
    clock->advance(std::chrono::seconds(6));
    const QString forty = QStringList(40, QStringLiteral("word")).join(u' ');
    session().recordProductivity(QUuid::createUuid(), forty, true);

    // The same figures as for 40 words in 10 seconds without any step, whichever way and however
    // far the clock was set.
    EXPECT_EQ(model->productivity(), (InputProductivity{40, 1, 50.0}));
}

// Small steps give a plausible but wrong length, while an hour back would make it negative.
INSTANTIATE_TEST_SUITE_P(Steps, DictationWallClock, ::testing::Values(-3600, -8, 8, 3600),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest does not allow a minus sign in a test's name, so the
                             // direction is spelled out: -8 becomes "Back8s" and 3600 becomes
                             // "Forward3600s".
                             return (info.param < 0 ? std::string("Back") : std::string("Forward")) +
                                    std::to_string(std::abs(info.param)) + "s";
                         });

// A selection, the state of the account, and the issue or page that an attempt to translate must
// lead to.
struct SelectionCase
{
    const char* name;
    // A start and a length in "hello world"; a length of zero is a caret without a selection.
    FakeFocusedElementReader::Selection range;
    bool signedIn;
    std::optional<InputIssue::Kind> issue;
    AppModel::Page page;
};

// The field differs by case, so it is set in the test body before the model starts.
class DictationTranslateSelection : public DictationControl, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(DictationTranslateSelection, NeedsSelectedTextAndAnAccount)
{
    reader->focused = FakeFocusedElementReader::field(QStringLiteral("hello world"), GetParam().range);
    start();
    if (GetParam().signedIn) {
        openStore();
    }
    // Moved away from the page the model opened on, so a redirect to the account is visible as a
    // change.
    model->setPage(AppModel::Page::history);
    session().translateSelection();
    // Stops at the first sign of an outcome, an issue or a change of page; the checks below tell
    // which one it was.
    settle([this] { return session().inputIssue().has_value() || model->page() != AppModel::Page::history; },
           std::chrono::milliseconds(500));

    EXPECT_EQ(model->page(), GetParam().page);
    if (GetParam().issue) {
        ASSERT_TRUE(session().inputIssue().has_value());
        EXPECT_EQ(session().inputIssue()->kind, *GetParam().issue);
        EXPECT_EQ(session().inputIssue()->stage, InputIssue::Stage::preparation);
    } else {
        EXPECT_EQ(session().inputIssue(), std::nullopt);
        // A redirect must also bring the window up, because the user was working in another
        // program when asking for the translation.
        EXPECT_EQ(windowsShown, 1);
    }
}

// Each case breaks one condition only: the first has an account but nothing selected, the second
// has "hello" selected but no account.
INSTANTIATE_TEST_SUITE_P(
    Selections, DictationTranslateSelection,
    ::testing::Values(
        SelectionCase{"caretOnly", {3, 0}, true, InputIssue::Kind::selectionRequired, AppModel::Page::history},
        SelectionCase{"signedOut", {0, 5}, false, std::nullopt, AppModel::Page::account}),
    [](const auto& info) { return std::string(info.param.name); });
