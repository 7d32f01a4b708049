// Live sessions of the translation model end to end: the model with the live session flow, real rooms
// on the real room page, the history store writing real files, the service on FakeService. A result
// the messaging service delivers becomes a line of the transcript, and a stop tells the service and
// returns once the record is in the account's history file.
#include "LiveRoomRig.h"

#include "platform/linux/PulseSystemAudioSource.h"
#include "support/FakeMicrophonePermission.h"
#include "support/RealtimeResults.h"
#include "translation/LiveSessionFlow.h"
#include "translation/LiveTranslationRoom.h"
#include "translation/SystemAudioCapture.h"
#include "translation/TranslationHistory.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationModel.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace live;

// A result of the service: sentence 1, from 0 to 900 ms, final.
QString result(const QString& original, const QString& translated)
{
    return compactText(finalSentenceResult(1, 0, 900, original, translated));
}

// Runs the model on the rig's backend, service context and account, with only the microphone
// permission faked. The history store writes below a temporary folder, so the tests can read the
// saved record back from disk.
class TranslationModelEndToEnd : public LiveRoomRig
{
protected:
    void SetUp() override
    {
        LiveRoomRig::SetUp();
        // A skip or a failed assertion in the rig's SetUp only returns from that function, so it
        // has to be asked for here before the rig's members are used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(dataHome.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));

        // Each call makes a new room, and each room makes its own capture. The lambda reads the
        // rig's members through this, so the flow that holds it must not outlive the fixture.
        const auto makeRoom = [this] {
            return std::make_shared<LiveTranslationRoom>(LiveTranslationRoom::Dependencies{
                .backend = backend,
                .makeCapture =
                    [] { return std::make_unique<SystemAudioCapture>(std::make_unique<PulseSystemAudioSource>()); },
                .service = context(),
                .authentication = authentication,
                .defaultAppId = defaultAppId,
            });
        };
        // The player, the media flow and the file panels stay empty because these tests open only
        // the microphone and system audio modes.
        model = std::make_unique<TranslationModel>(TranslationModel::Services{
            .clock = clock,
            .telemetry = {},
            .player = {},
            .preferences = {},
            .history = history,
            .historyFolder = dataHome.path(),
            .liveFlow = std::make_shared<LiveSessionFlow>(makeRoom, microphone),
            .mediaFlow = {},
            .filePanels = {},
        });
        // The account set here is the one historyFile looks up, and the two languages come back as
        // source and target of the saved record.
        model->configure(user);
        model->setSource(QStringLiteral("en"));
        model->setTarget(QStringLiteral("de"));
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there is no model yet. After a
        // test that broke off early, the stop here ends the session before the model is destroyed.
        if (model) {
            finish(model->stop(false));
            model.reset();
        }
        if (!savedDataHome.isNull()) {
            qputenv("XDG_DATA_HOME", savedDataHome);
        }
    }

    // Opens `mode` with a fresh record and waits until the session runs.
    void run(TranslationMode mode)
    {
        model->begin(mode);
        // Waiting for the end of preparing, not for running, lets a failed start end the wait at
        // once; the next assertion then prints the model's message instead of a bare timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->state() != TranslationModel::State::preparing; }, 30000));
        ASSERT_EQ(model->state(), TranslationModel::State::running)
            << model->message().value_or(QString()).toStdString();
    }

    // The records of the account's history file as they are on disk.
    QJsonArray historyFile() const
    {
        // A file that cannot be opened and one that holds no JSON array both read as an empty
        // array, so the size check in the test fails in either case.
        QFile file(TranslationHistory::location(user, dataHome.path())->toLocalFile());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }

    // Members are destroyed in reverse order: the model goes first, then the store, and the folder
    // they write to goes last.
    QTemporaryDir dataHome;
    QByteArray savedDataHome;
    std::shared_ptr<FakeMicrophonePermission> microphone = std::make_shared<FakeMicrophonePermission>();
    std::shared_ptr<TranslationHistoryStore> history = std::make_shared<TranslationHistoryStore>();
    std::unique_ptr<TranslationModel> model;
};

TEST_F(TranslationModelEndToEnd, MicrophoneSessionTurnsResultsIntoLinesAndStopSavesTheRecord)
{
    run(TranslationMode::microphone);
    EXPECT_EQ(waitForCall(QStringLiteral("join")),
              array(R"(["join", "0123456789abcdef0123456789abcdef", "room-e2e-7", "rtc-secret-4711", 42])"));
    EXPECT_EQ(waitForCall(QStringLiteral("subscribe")), array(R"(["subscribe", "room-e2e-7", null])"));
    EXPECT_FALSE(waitForCall(QStringLiteral("createMicrophoneAudioTrack")).isEmpty());

    emitMessage(channel, result(QStringLiteral("Good morning"), QStringLiteral("Guten Morgen")));
    // The result arrives through the event loop, so the line has to be waited for. The size is
    // asserted before first() is called, which needs a list that is not empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->lines().isEmpty(); }, 10000)) << "no line";
    ASSERT_EQ(model->lines().size(), 1);
    EXPECT_EQ(model->lines().first().original, u"Good morning");
    EXPECT_EQ(model->lines().first().translated, u"Guten Morgen");
    EXPECT_TRUE(model->lines().first().final);

    finish(model->stop(false));
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    // The stop request must already be there when stop returns, so it is counted without waiting.
    // The page's leave call below may come later and is waited for.
    ASSERT_EQ(requestsTo(TranslationServicePaths::stop).size(), 1);
    const QJsonObject stopBody{{QStringLiteral("channel_id"), channel}};
    EXPECT_EQ(QJsonDocument::fromJson(requestsTo(TranslationServicePaths::stop).first().body).object(), stopBody);
    EXPECT_EQ(waitForCall(QStringLiteral("leave")), array(R"(["leave"])"));

    // The record is on disk when stop returns.
    const QJsonArray saved = historyFile();
    ASSERT_EQ(saved.size(), 1);
    const QJsonObject record = saved.first().toObject();
    EXPECT_EQ(record.value(u"mode"), QStringLiteral("microphone"));
    EXPECT_EQ(record.value(u"source"), QStringLiteral("en"));
    EXPECT_EQ(record.value(u"target"), QStringLiteral("de"));
    const QJsonArray lines = record.value(u"lines").toArray();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().toObject().value(u"original"), QStringLiteral("Good morning"));
    EXPECT_EQ(lines.first().toObject().value(u"translated"), QStringLiteral("Guten Morgen"));
}

TEST_F(TranslationModelEndToEnd, ApplicationAudioSessionDeliversSixteenThousandSamplesASecond)
{
    if (!PlayingTone::available()) {
        GTEST_SKIP() << "no sound server or paplay in this session";
    }
    // The tone starts before the session and, as a local of the test, lives until after the
    // measurement, so there is application audio to capture throughout.
    PlayingTone tone;
    ASSERT_TRUE(tone.start(30));
    run(TranslationMode::systemAudio);
    // The first running stretch of an application-audio record opens the floating subtitles.
    EXPECT_TRUE(model->presentation()->overlayVisible());
    EXPECT_EQ(waitForCall(QStringLiteral("publish")), array(R"(["publish", ["custom"]])"));
    // Checked only once publish has been seen: earlier, an empty list would prove nothing about
    // which track the session chose.
    EXPECT_TRUE(callsNamed(QStringLiteral("createMicrophoneAudioTrack")).isEmpty());

    // The tolerance of 800 is five percent of the nominal rate, so 15200 to 16800 samples a second
    // pass. An empty result means there was no rate to judge, which is reported apart from a wrong
    // one.
    const std::optional<double> rate = customTrackRate(16000, 800);
    ASSERT_TRUE(rate) << "the tone never reached the custom track";
    RecordProperty("samplesPerSecond", std::to_string(*rate));
    EXPECT_NEAR(*rate, 16000, 800);

    finish(model->stop(false));
    EXPECT_EQ(requestsTo(TranslationServicePaths::stop).size(), 1);
    EXPECT_EQ(waitForCall(QStringLiteral("track.close")), array(R"(["track.close", "custom"])"));
}

} // namespace
