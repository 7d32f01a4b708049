/*
 * Runs the model's media mode with a real libvlc player and a fake task server. The fixture stores
 * credentials for a user, hands the model a generated film and leaves it ready to start; the model
 * then plays the film while the stream sends its audio to the server. The tests play the service's
 * part by looking for run-task and finish-task frames and answering under the task id found there.
 * One test follows a film to its record in the history file, the other seeks in mid-run and
 * expects a second task. Waits are loops that keep processing Qt events, which playback and the
 * sockets need to get on.
 */
#include "translation/MediaSessionFlow.h"

#include "../BuiltWebSockets.h"
#include "../FakeTaskServer.h"
#include "core/Clock.h"
#include "core/InputCredentials.h"
#include "platform/linux/LibVlcMediaEngine.h"
#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"
#include "store/InputCredentialStore.h"
#include "support/DataHome.h"
#include "support/FakeKeychain.h"
#include "support/MediaFixtures.h"
#include "support/TestCertificates.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/MediaTranslationStream.h"
#include "translation/PlaybackAudioConverter.h"
#include "translation/TranslationHistory.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"
#include "translation/VideoFrameSink.h"
#include "ui/translation/VideoView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using State = TranslationModel::State;

// Builds the envelope shared by results and the end of a task. The task id has to be the one from
// the run-task frame, since it ties the event to that task.
QJsonObject taskEvent(const QString& name, const QString& taskID, const QJsonObject& payload = {})
{
    return QJsonObject{
        {QStringLiteral("header"), QJsonObject{{QStringLiteral("event"), name}, {QStringLiteral("task_id"), taskID}}},
        {QStringLiteral("payload"), payload},
    };
}

// The service's result for one final sentence between `begin` and `end` milliseconds of the media.
QJsonObject result(const QString& taskID, qint64 id, qint64 begin, qint64 end, const QString& translated)
{
    // The times are milliseconds of the media and come back as start and end of the transcript
    // line: the first test sends 2000 and 6500 and finds them in the model's lines.
    const QJsonObject translation{{QStringLiteral("text"), translated}, {QStringLiteral("lang"), QStringLiteral("de")},
                                  {QStringLiteral("sentence_id"), id},  {QStringLiteral("begin_time"), begin},
                                  {QStringLiteral("end_time"), end},    {QStringLiteral("sentence_end"), true}};
    const QJsonObject output{
        {QStringLiteral("transcription"), QJsonObject{{QStringLiteral("text"), QStringLiteral("a tone")}}},
        {QStringLiteral("translations"), QJsonArray{translation}}};
    return taskEvent(QStringLiteral("result-generated"), taskID, QJsonObject{{QStringLiteral("output"), output}});
}

bool isAction(const QJsonObject& frame, const char* action)
{
    // A frame without a header or an action gives an empty string here, so it simply does not
    // match.
    return frame.value(QStringLiteral("header")).toObject().value(QStringLiteral("action")).toString() ==
           QLatin1StringView(action);
}

// A 10 s film played by libvlc at the test session's null sink and streamed by the real stream to a
// TLS WebSocket server, for a signed-in user on the real clock.
class MediaSessionLibVlcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(makeTwoToneVideo(path, 10));
        // The two times lie one and two days ahead of the real clock, far beyond the length of a
        // test. The token's subject, the stored user and the account the model is configured with
        // below must all be the same id.
        const double now = clock->now().toSecsSinceEpoch();
        store->save(InputCredentials(unsignedJwt({{QStringLiteral("sub"), user.toString(QUuid::WithoutBraces)}}),
                                     QStringLiteral("refresh"), now + 86400, now + 2 * 86400, user));
        view.resize(320, 240);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

        // The account, the target language and the media mode are in place before the file is
        // handed over, so a test only has to call start. The host is a local that passes the mode
        // and the file on to the model.
        model.configure(user);
        model.setTarget(QStringLiteral("de"));
        const TranslationSessionHost host(&model);
        host.setMode(TranslationMode::media);
        host.acceptMediaFile(QUrl::fromLocalFile(path));
    }

    void TearDown() override
    {
        // The account is taken from the model before the folder with its history file is removed.
        model.configure(std::nullopt);
        if (const std::optional<QUrl> historyFile = TranslationHistory::location(user, dataHome())) {
            QDir(QFileInfo(historyFile->toLocalFile()).absolutePath()).removeRecursively();
        }
    }

    static HttpTransport::Options trustingTheTestAuthority()
    {
        HttpTransport::Options options;
        // The fake server speaks TLS with a test certificate, so the authority behind it has to be
        // added to the ones the transport accepts.
        options.extraCertificateAuthorities = TestCertificates::shared().authority;
        return options;
    }

    // The run-task frames the server received, in order.
    QList<QJsonObject> runTasks() const
    {
        QList<QJsonObject> found;
        // The server's whole list is filtered again at each call, so the size of the result is the
        // number of tasks started so far.
        for (const QJsonObject& frame : server.texts()) {
            if (isAction(frame, "run-task")) {
                found.append(frame);
            }
        }
        return found;
    }

    // Serves events until `condition` holds; false after `limit` milliseconds.
    static bool serve(const std::function<bool()>& condition, int limit = 15000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // The condition is tested before the time limit, so one that already holds returns true
        // without processing events, and one that came true in the last round still counts. The 20
        // ms bound a single round, so the limit is looked at often even when events keep coming.
        while (!condition()) {
            if (elapsed.elapsed() > limit) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // The order of the members matters, as initializers use earlier ones: the path needs the
    // folder, the context needs the server, the model needs the player and the context, and the
    // view needs the player's sink. Destruction runs the other way, so the view and the model go
    // before what they use.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("talk.mkv"));
    const std::shared_ptr<Clock> clock = Clock::system();
    // A new random id for each test, so that a record left by another run is not found in this
    // account's history.
    const QUuid user = QUuid::createUuid();
    const std::shared_ptr<InputCredentialStore> store =
        std::make_shared<InputCredentialStore>(std::make_shared<FakeKeychain>(), clock);
    FakeTaskServer server;
    const ServiceContext context =
        testServiceContext(server.base(), std::make_shared<HttpTransport>(trustingTheTestAuthority()), clock);
    const std::shared_ptr<InputAuthentication> authentication = std::make_shared<InputAuthentication>(context, store);
    const std::shared_ptr<LocalMediaPlayer> player =
        std::make_shared<LocalMediaPlayer>(LibVlcMediaEngine::factory(), clock, &PlaybackAudioConverter::prepare);
    TranslationModel model{TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = player,
        .preferences = {},
        .history = std::make_shared<TranslationHistoryStore>(),
        .historyFolder = dataHome(),
        .liveFlow = {},
        .mediaFlow = std::make_shared<MediaSessionFlow>(MediaSessionFlow::Dependencies{
            .clock = clock,
            .panels = {},
            .readMediaInfo = {},
            .makeStream =
                [context = context, authentication = authentication, sockets = builtWebSockets()] {
                    return std::make_shared<MediaTranslationStream>(
                        MediaTranslationStream::Dependencies{context, authentication, sockets});
                },
        }),
        .filePanels = {},
    }};
    VideoView view{player->videoSink()};
};

// The server answers two sentences and, once the stream has sent the whole file, the end of its task.
TEST_F(MediaSessionLibVlcTest, TranslatesAFileWhileItPlaysAndKeepsTheRecord)
{
    model.start();

    // What the screen would show, sampled as the film plays: the line at the playback position.
    struct Sample
    {
        double position;
        QString line;
    };
    QList<Sample> samples;
    bool answered = false;
    bool finished = false;
    QElapsedTimer elapsed;
    elapsed.start();
    // The film lasts 10 s; the limit of 40 s leaves room for preparing and for the end of the
    // task. The loop ends earlier once the model is idle after the finished task, or has failed.
    while (elapsed.elapsed() < 40000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QList<QJsonObject> texts = server.texts();
        const auto task = std::find_if(texts.cbegin(), texts.cend(),
                                       [](const QJsonObject& frame) { return isAction(frame, "run-task"); });
        // Both sentences are sent as soon as the task appears, wherever playback is, so it must be
        // the position and not the arrival of a result that decides which line shows. The flag
        // keeps them from being sent again in the next round.
        if (!answered && task != texts.cend()) {
            const QString taskID =
                task->value(QStringLiteral("header")).toObject().value(QStringLiteral("task_id")).toString();
            server.send(result(taskID, 1, 2000, 3500, QStringLiteral("Erster Ton")));
            server.send(result(taskID, 2, 5000, 6500, QStringLiteral("Zweiter Ton")));
            answered = true;
        }
        // Requiring the answer first means that the task was found in an earlier round, so its
        // iterator is valid here. The end is sent once.
        if (answered && !finished && std::any_of(texts.cbegin(), texts.cend(), [](const QJsonObject& frame) {
                return isAction(frame, "finish-task");
            })) {
            server.send(taskEvent(
                QStringLiteral("task-finished"),
                task->value(QStringLiteral("header")).toObject().value(QStringLiteral("task_id")).toString()));
            finished = true;
        }
        // Only samples of the running state count; an empty text stands for no line at that
        // position.
        if (model.state() == State::running) {
            const std::optional<TranslationLine> line = model.presentation()->currentLine();
            samples.append({model.position(), line ? line->translated : QString()});
        }
        if (finished && model.state() == State::idle) {
            break;
        }
        if (model.state() == State::failed) {
            break;
        }
    }

    // Idle is also the state after a good run, so a failure or a timeout shows up here, with the
    // model's message.
    ASSERT_EQ(model.state(), State::idle) << model.message().value_or(QString()).toStdString();
    EXPECT_TRUE(finished);
    EXPECT_GT(server.binaries(), 5) << "the film's audio went out as Opus packets";
    EXPECT_NEAR(model.duration(), 10, 0.2);
    EXPECT_EQ(model.position(), model.duration());
    ASSERT_EQ(model.lines().size(), 2);
    EXPECT_EQ(model.lines()[0].start, 2000);
    EXPECT_EQ(model.lines()[1].end, 6500);

    // Each line showed while the playback was inside it, and no line between them.
    int inFirst = 0;
    int inSecond = 0;
    for (const Sample& sample : samples) {
        // Each window is 0.1 s narrower at both ends than the sentence or gap it checks. The first
        // sentence runs from 2.0 to 3.5 s and is judged from 2.1 to 3.4 s; a sample at 3.5 s falls
        // in no window, so a line that changes slightly early or late does not fail the test.
        if (sample.position > 2.1 && sample.position < 3.4) {
            ++inFirst;
            EXPECT_EQ(sample.line, QStringLiteral("Erster Ton")) << sample.position;
        } else if (sample.position > 3.6 && sample.position < 4.9) {
            EXPECT_EQ(sample.line, QString()) << sample.position;
        } else if (sample.position > 5.1 && sample.position < 6.4) {
            ++inSecond;
            EXPECT_EQ(sample.line, QStringLiteral("Zweiter Ton")) << sample.position;
        }
    }
    // Without these counts the loop above would pass even if no sample had fallen inside a
    // sentence.
    EXPECT_GT(inFirst, 0);
    EXPECT_GT(inSecond, 0);

    // The record reached the account's history file.
    const std::optional<QUrl> historyFile = TranslationHistory::location(user, dataHome());
    ASSERT_TRUE(historyFile);
    QList<TranslationRecord> saved;
    QElapsedTimer saving;
    saving.start();
    // The file may be written after the model has become idle, so it is read again until it holds
    // a record or 5 s have passed.
    while (saving.elapsed() < 5000 && saved.isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QFile file(historyFile->toLocalFile());
        if (file.open(QIODevice::ReadOnly)) {
            saved = TranslationHistory::decode(file.readAll());
        }
    }
    ASSERT_EQ(saved.size(), 1) << historyFile->toLocalFile().toStdString();
    EXPECT_EQ(saved[0].id, model.recordID());
    EXPECT_EQ(saved[0].title, QStringLiteral("talk.mkv"));
    EXPECT_EQ(saved[0].mode, TranslationMode::media);
    EXPECT_EQ(saved[0].lines, model.lines());
}

// A seek while running pauses, moves the player and starts a new task at the new position.
TEST_F(MediaSessionLibVlcTest, ASeekWhileRunningStartsANewTaskAtTheNewPosition)
{
    model.start();
    // Waiting for a position past 1 s makes sure the seek comes while the film is really playing.
    ASSERT_TRUE(serve([&] { return model.state() == State::running && model.position() > 1; }))
        << model.message().value_or(QString()).toStdString();
    ASSERT_EQ(runTasks().size(), 1);

    model.seek(4);
    // The state alone is not enough, since it may still be running from before the seek; the
    // second run-task frame shows that the new task was started.
    ASSERT_TRUE(serve([&] { return runTasks().size() == 2 && model.state() == State::running; }))
        << model.message().value_or(QString()).toStdString();

    const QJsonObject input =
        runTasks()[1].value(QStringLiteral("payload")).toObject().value(QStringLiteral("input")).toObject();
    EXPECT_EQ(input.value(QStringLiteral("attempt_reason")).toString(), QStringLiteral("seek"));
    // The model takes seconds and the frame carries milliseconds, so a seek to 4 is sent as 4000.
    EXPECT_EQ(input.value(QStringLiteral("position")).toInteger(), 4000);
    EXPECT_EQ(server.connections, 2) << "every start has a task socket of its own";
    EXPECT_FALSE(model.seeking());
    // Passing 4.2 s shows that playback moves on after the seek, and the upper bound catches a
    // player that went on from somewhere later in the film.
    ASSERT_TRUE(serve([&] { return model.position() > 4.2; }));
    EXPECT_LT(model.position(), 7) << "playback went on from 4 s";
}

} // namespace
