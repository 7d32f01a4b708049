/*
 * Checks the rules of the stored records: how long a state, a result or an audio file stays
 * usable, which finish commands a state takes, how much surrounding text a target keeps, and which
 * JSON the records become and can be read from. Time moves only when a test advances its virtual
 * clock, so limits are tried on both sides of the exact value. Small builders supply targets,
 * states and commands with fixed ids, and a test then changes the one member it is about. The
 * stored form is reached through the coders of InputCoding, either directly or by way of the
 * storage.
 */
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/InputEncodingError.h"
#include "store/CaptureCommand.h"
#include "store/CaptureState.h"
#include "store/InputDelivery.h"
#include "store/InputSharedStorage.h"
#include "store/InputUndo.h"
#include "store/PendingCapture.h"
#include "store/PendingTextInput.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// Fixed ids make targets from separate calls equal unless a test passes different text. The
// letters in the capture id also let a test see which case the encoder writes.
const QUuid documentId = QUuid::fromString(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
const QUuid sessionId = QUuid::fromString(QStringLiteral("{66666666-7777-4888-8999-aaaaaaaaaaaa}"));
const QUuid captureId = QUuid::fromString(QStringLiteral("{0c6b8c1e-8e8a-4a43-9e7e-2b0b5e3c1d2f}"));

InputTarget target(std::optional<QString> before = std::nullopt, std::optional<QString> after = std::nullopt,
                   std::optional<QString> selection = std::nullopt, std::optional<bool> hasText = std::nullopt)
{
    return InputTarget(documentId, sessionId, before, after, selection, hasText);
}

// Parses the encoder's output with Qt's own JSON reader, so the tests look at the stored form
// independently of the decoder. Output that is not an object would come back as an empty one and
// fail the key comparisons.
template <typename T>
QJsonObject jsonOf(const T& value)
{
    return QJsonDocument::fromJson(InputCoding::makeEncoder().encode(value)).object();
}

// Turns only a decoding error into an absent value; another exception passes through and fails the
// test, so it cannot be mistaken for a refused record.
template <typename T>
std::optional<T> decoded(const QByteArray& json)
{
    try {
        return InputCoding::makeDecoder().decode<T>(json);
    } catch (const InputDecodingError&) {
        return std::nullopt;
    }
}

class CaptureRecords : public ::testing::Test
{
protected:
    // A state recording the test capture, live for a minute.
    CaptureState recordingState() const
    {
        CaptureState state(clock);
        state.phase = CapturePhase::recording;
        state.captureId = captureId;
        state.microphoneAvailable = true;
        state.expiresAt = clock.now().addSecs(60);
        return state;
    }
    CaptureCommand command(CaptureCommand::Action action, std::optional<InputTarget> commandTarget = std::nullopt) const
    {
        return CaptureCommand(clock, captureId, action, PreferencesResource(), commandTarget, std::nullopt);
    }

    VirtualClock clock;
};

TEST_F(CaptureRecords, FreshStateIsAlreadyStale)
{
    // Setting the phase and the microphone flag is not enough. A new state is stamped with the
    // current time and has a broker id, yet counts as neither live nor fresh until more is filled
    // in, as recordingState() does with the expiry.
    CaptureState state(clock);
    state.microphoneAvailable = true;
    state.phase = CapturePhase::result;
    EXPECT_FALSE(state.hasLiveMicrophone(clock));
    EXPECT_FALSE(state.hasFreshResult(clock));
    EXPECT_EQ(state.updatedAt, clock.now());
    EXPECT_FALSE(state.brokerId.isNull());
}

TEST_F(CaptureRecords, MicrophoneIsLiveForLessThanTwoSecondsAfterTheUpdate)
{
    const CaptureState state = recordingState();
    // 1900 ms passes and 2000 ms does not, so the limit itself is already too old. The expiry is
    // still 58 s away at that point, which leaves the age of the update as the cause.
    clock.advance(1900ms);
    EXPECT_TRUE(state.hasLiveMicrophone(clock));
    clock.advance(100ms);
    EXPECT_FALSE(state.hasLiveMicrophone(clock));

    // A new state takes its stamps from the advanced clock, so its age starts at zero again.
    // Moving the update 30 s ahead gives an age of -30 s, which is below the two-second limit.
    CaptureState future = recordingState();
    future.updatedAt = clock.now().addSecs(30);
    EXPECT_TRUE(future.hasLiveMicrophone(clock)) << "an update in the future counts as recent";

    CaptureState expiring = recordingState();
    // An expiry equal to the current time has already passed; 1 ms more is enough to make the
    // result fresh again.
    expiring.expiresAt = clock.now();
    expiring.phase = CapturePhase::result;
    EXPECT_FALSE(expiring.hasLiveMicrophone(clock));
    EXPECT_FALSE(expiring.hasFreshResult(clock));
    expiring.expiresAt = clock.now().addMSecs(1);
    EXPECT_TRUE(expiring.hasFreshResult(clock));

    CaptureState silent = recordingState();
    silent.microphoneAvailable = false;
    EXPECT_FALSE(silent.hasLiveMicrophone(clock));
}

TEST_F(CaptureRecords, FinishIsRecordedOnlyForTheCaptureBeingRecorded)
{
    const InputTarget newTarget = target(QStringLiteral("new"));

    CaptureState state = recordingState();
    state.target = target(QStringLiteral("old"));
    // After 3 s the state's update is past the two-second limit for a live microphone, but
    // recordFinish takes no clock and accepts the command all the same.
    clock.advance(3s);
    const CaptureCommand finish = command(CaptureCommand::Action::finish, newTarget);
    ASSERT_TRUE(state.recordFinish(finish));
    EXPECT_EQ(state.target, newTarget);
    EXPECT_EQ(state.finishUptime, finish.createdUptime);
    // Recording a finish leaves the phase alone, which is why the second finish below is taken by
    // the same state.
    EXPECT_EQ(state.phase, CapturePhase::recording);

    // Without a target the state's stays; without an uptime the finish uptime goes.
    CaptureCommand bare = command(CaptureCommand::Action::finish);
    // The earlier finish left an uptime in the state; a command without one must clear it, or the
    // old time would be read as belonging to the new finish.
    bare.createdUptime.reset();
    ASSERT_TRUE(state.recordFinish(bare));
    EXPECT_EQ(state.target, newTarget);
    EXPECT_FALSE(state.finishUptime);

    // Takes the state by value so that temporaries can be passed and changed freely. Comparing the
    // encoded bytes before and after covers every member that is written, without naming them one
    // by one.
    const auto refused = [&](CaptureState candidate, const CaptureCommand& cmd) {
        const QByteArray before = InputCoding::makeEncoder().encode(candidate);
        EXPECT_FALSE(candidate.recordFinish(cmd));
        EXPECT_EQ(InputCoding::makeEncoder().encode(candidate), before) << "a refused finish changed the state";
    };
    // Each case below departs from an accepted finish in one respect: the capture id, the phase, a
    // state without a capture, or the action. All carry a new target, so a state that was changed
    // before the refusal would show it.
    CaptureCommand other = command(CaptureCommand::Action::finish, newTarget);
    other.captureId = QUuid::createUuid();
    refused(recordingState(), other);
    CaptureState processing = recordingState();
    processing.phase = CapturePhase::processing;
    refused(processing, command(CaptureCommand::Action::finish, newTarget));
    CaptureState anonymous = recordingState();
    anonymous.captureId.reset();
    refused(anonymous, command(CaptureCommand::Action::finish, newTarget));
    for (const auto action : {CaptureCommand::Action::start, CaptureCommand::Action::cancel,
                              CaptureCommand::Action::retry, CaptureCommand::Action::endSession}) {
        refused(recordingState(), command(action, newTarget));
    }
}

TEST_F(CaptureRecords, CommandTakesBothClocks)
{
    const CaptureCommand cmd = CaptureCommand(clock, captureId, CaptureCommand::Action::start, PreferencesResource(),
                                              std::nullopt, QStringLiteral("com.tencent.xin"));
    EXPECT_EQ(cmd.createdAt, clock.now());
    // The uptime is stored as seconds in a double, whatever unit the clock counts in: 1500 ms
    // would be stored as 1.5.
    EXPECT_DOUBLE_EQ(*cmd.createdUptime, std::chrono::duration<double>(clock.uptime()).count());
    EXPECT_FALSE(cmd.id.isNull());
    // Same clock reading, same capture, same action: the id must still differ, since it is what
    // tells a handled command from a new one.
    EXPECT_NE(cmd.id, CaptureCommand(clock, captureId, CaptureCommand::Action::start, {}, {}, {}).id);
}

TEST(InputTargetExcerpt, KeepsTheCharactersNearestTheInsertionPoint)
{
    // The repeating alphabet shows where the text was cut. Of 250 letters the text before keeps
    // the last 100, from index 150, a 'u' (150 % 26 = 20); the text after keeps the first 100, up
    // to index 99, a 'v' (99 % 26 = 21).
    QString longBefore;
    for (int i = 0; i < 250; ++i) {
        longBefore += QChar(u'a' + i % 26);
    }
    const InputTarget t = target(longBefore, longBefore, longBefore, true);
    EXPECT_EQ(t.before, longBefore.right(100));
    EXPECT_EQ(t.after, longBefore.left(100));
    // The selection is not shortened; all 250 letters stay.
    EXPECT_EQ(t.selection, longBefore);

    // A family emoji sequence and a flag each count as one character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const QString accented = QStringLiteral("e\u0301");
    QString emoji;
    for (int i = 0; i < 60; ++i) {
        emoji += family + flag;
    }
    const InputTarget e = target(emoji, accented + emoji);
    // One hundred characters are 50 pairs of family and flag, or 600 UTF-16 units, out of the 60
    // pairs given.
    QString expectedTail;
    for (int i = 0; i < 50; ++i) {
        expectedTail += family + flag;
    }
    EXPECT_EQ(e.before, expectedTail);
    // The accented letter and then 99 emoji: 49 pairs and one more family.
    EXPECT_EQ(e.after, accented + expectedTail.left(expectedTail.size() - family.size() - flag.size()) + family);
    // An absent text stays absent and does not become an empty one; hasKnownContext tells the two
    // apart.
    EXPECT_FALSE(target().before);
}

TEST(InputTargetContext, KnownContextAndSameContext)
{
    const InputTarget unknown = target();
    EXPECT_FALSE(unknown.hasKnownContext());
    EXPECT_FALSE(unknown.sameContext(unknown)) << "nothing known is never the same context";
    EXPECT_TRUE(unknown == target());
    // Knowing that there is some text does not say which, so true alone gives no context. False
    // does, because it settles that the text is empty.
    EXPECT_FALSE(target(std::nullopt, std::nullopt, std::nullopt, true).hasKnownContext());

    const InputTarget empty = target(std::nullopt, std::nullopt, std::nullopt, false);
    EXPECT_TRUE(empty.hasKnownContext());
    EXPECT_TRUE(empty.sameContext(empty));
    EXPECT_FALSE(target(std::nullopt, std::nullopt, QString()).hasKnownContext()) << "an empty selection is unknown";
    // Unlike an empty selection, an empty text before the insertion point is real knowledge.
    EXPECT_TRUE(target(QString()).hasKnownContext());

    // An absent text equals an empty one in the context, not in record equality.
    const InputTarget withEmptySelection = target(QStringLiteral("ab"), std::nullopt, QString());
    const InputTarget withoutSelection = target(QStringLiteral("ab"));
    EXPECT_TRUE(withEmptySelection.sameContext(withoutSelection));
    EXPECT_FALSE(withEmptySelection == withoutSelection);

    // Composed and decomposed forms are the same text.
    EXPECT_TRUE(target(QStringLiteral("caf\u00e9")).sameContext(target(QStringLiteral("cafe\u0301"))));

    // The text flag takes part in the comparison: absent and true are different contexts even when
    // the text matches.
    EXPECT_FALSE(withoutSelection.sameContext(target(QStringLiteral("ab"), std::nullopt, std::nullopt, true)));
    // Equal text is not enough. Each copy changes one id, and either change alone makes it another
    // context.
    InputTarget otherSession = withoutSelection;
    otherSession.keyboardSessionId = QUuid::createUuid();
    EXPECT_FALSE(withoutSelection.sameContext(otherSession));
    InputTarget otherDocument = withoutSelection;
    otherDocument.documentId = QUuid::createUuid();
    EXPECT_FALSE(withoutSelection.sameContext(otherDocument));
}

struct AudioCase
{
    const char* name;
    // Time between creating the record and asking for its file.
    std::chrono::seconds age;
    bool found;
};

class PendingCaptureAudio : public ::testing::TestWithParam<AudioCase>
{
};

TEST_P(PendingCaptureAudio, FindsOnlyAFreshCaptureFile)
{
    VirtualClock clock;
    const AudioCase& c = GetParam();
    // The path handed in lies in another directory on purpose: the record keeps only the last path
    // component, and audioFile joins it to the directory it is given.
    const PendingCapture pending(clock, CreateInputJob(), QStringLiteral("/elsewhere/") + QString::fromUtf8(c.name));
    EXPECT_EQ(pending.audioFileName, QString::fromUtf8(c.name).section(QLatin1Char('/'), -1));
    clock.advance(c.age);
    const std::optional<QString> file = pending.audioFile(QStringLiteral("/store/user"), clock);
    if (c.found) {
        EXPECT_EQ(file, QStringLiteral("/store/user/") + QString::fromUtf8(c.name));
    } else {
        // The message is built only when the expectation fails, so the optional has a value
        // whenever it is dereferenced here.
        EXPECT_FALSE(file) << *file->toUtf8();
    }
}

// A file is found for less than 900 s: 899 s passes and 900 s does not. At age zero only the name
// decides: the prefix, the extension and the full length of the id must be exact, and one digit
// too many is refused, while hex digits may be in either case.
INSTANTIATE_TEST_SUITE_P(Names, PendingCaptureAudio,
                         ::testing::Values(AudioCase{"capture-0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F.m4a", 899s, true},
                                           AudioCase{"capture-0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F.m4a", 900s, false},
                                           AudioCase{"capture-0c6b8c1e-8e8a-4a43-9e7e-2b0b5e3c1d2f.m4a", 0s, true},
                                           AudioCase{"capture-0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F.wav", 0s, false},
                                           AudioCase{"capture-not-a-uuid.m4a", 0s, false},
                                           AudioCase{"capture-.m4a", 0s, false},
                                           AudioCase{"capture-0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2FF.m4a", 0s, false},
                                           AudioCase{"recording-0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F.m4a", 0s, false}));

TEST(PendingCaptureAudioName, StoredNameWithSeparatorsIsRefused)
{
    VirtualClock clock;
    PendingCapture pending(clock, CreateInputJob(),
                           QStringLiteral("/x/capture-0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F.m4a"));
    // Set directly because the constructor would have cut the directories off. A stored record can
    // carry such a name, so the check has to be made when the file is looked up.
    pending.audioFileName = QStringLiteral("capture-../../../../etc/passwd-0000-0000-0000-0000000.m4a");
    EXPECT_FALSE(pending.audioFile(QStringLiteral("/store/user"), clock));
    // This id has the right length, with a slash where its first hyphen belongs, so counting
    // characters would not be enough to refuse it.
    pending.audioFileName = QStringLiteral("capture-0C6B8C1E/8E8A-4A43-9E7E-2B0B5E3C1D2F.m4a");
    EXPECT_FALSE(pending.audioFile(QStringLiteral("/store/user"), clock));
}

TEST(InputUndoApplies, SameDocumentAndTheTextBeforeEndsWithTheInsertion)
{
    const InputUndo undo{QStringLiteral("hello world"), target()};
    // Only the end of the text is compared; what stood before the insertion does not matter.
    EXPECT_TRUE(undo.applies(documentId, QStringLiteral("long ago I said hello world")));
    EXPECT_TRUE(undo.applies(documentId, QStringLiteral("hello world")));
    // Without the text before the insertion point nothing shows that the insertion is still there,
    // so undo does not apply.
    EXPECT_FALSE(undo.applies(documentId, std::nullopt));
    EXPECT_FALSE(undo.applies(QUuid::createUuid(), QStringLiteral("hello world")));
    // One character typed after the insertion is enough to end the undo.
    EXPECT_FALSE(undo.applies(documentId, QStringLiteral("hello world!")));
    // An empty insertion ends any text, even an empty one, but the text must be present.
    EXPECT_TRUE((InputUndo{QString(), target()}.applies(documentId, QString())));
    // An inserted "e" does not end a text whose last character is "é" written with a combining mark.
    EXPECT_FALSE((InputUndo{QStringLiteral("e"), target()}.applies(documentId, QStringLiteral("cafe\u0301"))));
}

TEST_F(CaptureRecords, StoredFormsUseSnakeCaseMembersAndLeaveOutAbsentOnes)
{
    CaptureState state = recordingState();
    state.level = 0.1f;
    state.target = target(QStringLiteral("before"), std::nullopt, std::nullopt, true);
    const QJsonObject json = jsonOf(state);
    // QJsonObject returns its keys sorted, so the expected lists are alphabetical whatever order
    // the encoder writes in.
    EXPECT_EQ(json.keys(), (QStringList{"broker_id", "capture_id", "expires_at", "level", "microphone_available",
                                        "phase", "target", "updated_at"}));
    EXPECT_EQ(json.value("phase").toString(), QStringLiteral("recording"));
    // The float 0.1f widened to a double is about 0.10000000149, which would fail this exact
    // comparison. The encoder has to write the short decimal that belongs to the float.
    EXPECT_EQ(json.value("level").toDouble(), 0.1);
    EXPECT_EQ(json.value("target").toObject().keys(),
              (QStringList{"before", "document_id", "has_text", "keyboard_session_id"}));
    // Ids are written in upper case, although QUuid's own text form is lower case.
    EXPECT_EQ(json.value("capture_id").toString(), QStringLiteral("0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F"));

    CaptureCommand cmd = command(CaptureCommand::Action::endSession);
    cmd.returnBundleId = QStringLiteral("com.tencent.xin");
    const QJsonObject commandJson = jsonOf(cmd);
    // Only member names become snake_case; the action value keeps its inner capital.
    EXPECT_EQ(commandJson.value("action").toString(), QStringLiteral("endSession"));
    EXPECT_TRUE(commandJson.contains("return_bundle_id"));
    EXPECT_TRUE(commandJson.contains("created_uptime"));
    EXPECT_TRUE(commandJson.value("settings").toObject().contains("dictionary_revision"));

    const InputDelivery delivery(clock, captureId, QStringLiteral("pasted"));
    EXPECT_EQ(delivery.expiresAt, clock.now().addSecs(900));
    EXPECT_EQ(jsonOf(delivery).keys(), (QStringList{"capture_id", "expires_at", "outcome"}));
    EXPECT_EQ(jsonOf(PendingCapture(clock, CreateInputJob(), QStringLiteral("/a/capture-x.m4a"))).keys(),
              (QStringList{"audio_file_name", "created_at", "request"}));
    // The nested state must have the same form as one stored by itself. It is compared with the
    // JSON taken above, from the same unchanged state.
    EXPECT_EQ(jsonOf(PendingTextInput(clock, CreateInputJob(), state)).value("capture").toObject(), json);
}

TEST_F(CaptureRecords, RecordsReadBackWhole)
{
    CaptureState state = recordingState();
    // 0.25 and 12.5 are exact in binary, so a difference after the round trip cannot be put down
    // to rounding.
    state.level = 0.25f;
    state.finishUptime = 12.5;
    state.failureCode = QStringLiteral("INPUT_NO_TARGET");
    state.startedAt = clock.now();
    state.target = target(QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("s"), true);
    const auto back = decoded<CaptureState>(InputCoding::makeEncoder().encode(state));
    ASSERT_TRUE(back);
    // Encoding the decoded record again compares all written members at once, including those
    // without a check of their own.
    EXPECT_EQ(InputCoding::makeEncoder().encode(*back), InputCoding::makeEncoder().encode(state));
    EXPECT_EQ(back->target, state.target);

    const CaptureCommand cmd = command(CaptureCommand::Action::finish, target(QStringLiteral("x")));
    const auto commandBack = decoded<CaptureCommand>(InputCoding::makeEncoder().encode(cmd));
    ASSERT_TRUE(commandBack);
    EXPECT_EQ(commandBack->id, cmd.id);
    EXPECT_EQ(commandBack->action, CaptureCommand::Action::finish);
    EXPECT_EQ(commandBack->target, cmd.target);
}

struct UnreadableCase
{
    const char* what;
    const char* json;
};

class UnreadableCaptureState : public ::testing::TestWithParam<UnreadableCase>
{
};

TEST_P(UnreadableCaptureState, DoesNotDecode)
{
    EXPECT_FALSE(decoded<CaptureState>(GetParam().json)) << GetParam().what;
}

// Supplies a valid broker id and both dates, so that a case spells out only the members it is
// about. The argument is joined to its neighbours as adjacent string literals: it has to be a
// literal itself, and not an empty one, since a comma precedes it.
#define STATE_WITH(extra)                                                                                              \
    "{\"broker_id\":\"0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F\",\"updated_at\":1,\"expires_at\":2," extra "}"

// One bad member makes the whole record unreadable; nothing is converted or replaced by a default.
// Text is not taken for a number nor 1 for true, and 1e300 is far beyond the largest float, about
// 3.4e38. An optional target may be missing, but one that is present must be complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableCaptureState,
    ::testing::Values(
        UnreadableCase{"unknown phase", STATE_WITH("\"phase\":\"paused\",\"level\":0,\"microphone_available\":true")},
        UnreadableCase{"phase in another case",
                       STATE_WITH("\"phase\":\"Ready\",\"level\":0,\"microphone_available\":true")},
        UnreadableCase{"level missing", STATE_WITH("\"phase\":\"ready\",\"microphone_available\":true")},
        UnreadableCase{"level as text",
                       STATE_WITH("\"phase\":\"ready\",\"level\":\"1\",\"microphone_available\":true")},
        UnreadableCase{"level beyond a float",
                       STATE_WITH("\"phase\":\"ready\",\"level\":1e300,\"microphone_available\":true")},
        UnreadableCase{"flag as number", STATE_WITH("\"phase\":\"ready\",\"level\":0,\"microphone_available\":1")},
        UnreadableCase{"target without ids",
                       STATE_WITH("\"phase\":\"ready\",\"level\":0,\"microphone_available\":true,\"target\":{}")}));

TEST(CaptureRecordDecoding, NullReadsAsAbsentAndUnknownMembersAreIgnored)
{
    // A null member is treated like a missing one, which is allowed only for optional members, and
    // an unknown member does not stop the record from being read.
    const auto state = decoded<CaptureState>(STATE_WITH("\"phase\":\"ready\",\"level\":0.5,\"microphone_available\":"
                                                        "true,\"capture_id\":null,\"job\":null,\"extra\":[1]"));
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->captureId);
    EXPECT_FALSE(state->job);
    EXPECT_EQ(state->level, 0.5f);
    EXPECT_EQ(state->phase, CapturePhase::ready);
}

TEST(CaptureRecordDecoding, CommandWithoutSettingsDoesNotDecode)
{
    // Optional members are left out here as well, but those may be missing; the settings may not,
    // so there is no command with default settings.
    EXPECT_FALSE(decoded<CaptureCommand>(R"({"id":"0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F",)"
                                         R"("capture_id":"0C6B8C1E-8E8A-4A43-9E7E-2B0B5E3C1D2F",)"
                                         R"("action":"start","created_at":5})"));
}

TEST_F(CaptureRecords, StateThatCannotBeEncodedLeavesThePreviousFile)
{
    QTemporaryDir root;
    const InputSharedStorage storage(captureId, root.path(), clock);
    CaptureState state = recordingState();
    storage.write(state, QString::fromUtf16(CaptureState::fileName));
    // JSON has no notation for NaN or infinity, so the encoder throws. The write must encode
    // before it touches the file, or the good record stored above would be lost.
    for (const float level : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        CaptureState broken = state;
        broken.level = level;
        EXPECT_THROW(storage.write(broken, QString::fromUtf16(CaptureState::fileName)), InputEncodingError);
    }
    CaptureState brokenUptime = state;
    brokenUptime.resultUptime = std::nan("");
    EXPECT_THROW(storage.write(brokenUptime, QString::fromUtf16(CaptureState::fileName)), InputEncodingError);
    const auto stored = storage.read<CaptureState>(QString::fromUtf16(CaptureState::fileName));
    ASSERT_TRUE(stored);
    // The broken copies share this broker id, so it is the level of zero below that proves the
    // first record is still in place.
    EXPECT_EQ(stored->brokerId, state.brokerId);
    EXPECT_EQ(stored->level, 0.0f);
}

} // namespace
