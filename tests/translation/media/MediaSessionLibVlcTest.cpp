#include "translation/MediaSessionFlow.h"

#include "../FakeTaskServer.h"
#include "core/Clock.h"
#include "core/InputCredentials.h"
#include "platform/linux/LibVlcMediaEngine.h"
#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"
#include "store/InputCredentialStore.h"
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
    return frame.value(QStringLiteral("header")).toObject().value(QStringLiteral("action")).toString() ==
           QLatin1StringView(action);
}

// A 10 s film played by libvlc at the test session's null sink and streamed to a TLS WebSocket
// server that answers two sentences and, once the stream has sent the whole file, the end of its task.
TEST(MediaSessionLibVlcTest, TranslatesAFileWhileItPlaysAndKeepsTheRecord)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("talk.mkv"));
    ASSERT_TRUE(makeTwoToneVideo(path, 10));

    const std::shared_ptr<Clock> clock = Clock::system();
    const QUuid user = QUuid::createUuid();
    const auto store = std::make_shared<InputCredentialStore>(std::make_shared<FakeKeychain>(), clock);
    const double now = clock->now().toSecsSinceEpoch();
    store->save(InputCredentials(unsignedJwt({{QStringLiteral("sub"), user.toString(QUuid::WithoutBraces)}}),
                                 QStringLiteral("refresh"), now + 86400, now + 2 * 86400, user));

    FakeTaskServer server;
    HttpTransport::Options options;
    options.extraCertificateAuthorities = TestCertificates::shared().authority;
    const ServiceContext context = testServiceContext(server.base(), std::make_shared<HttpTransport>(options), clock);
    const auto authentication = std::make_shared<InputAuthentication>(context, store);

    const auto player =
        std::make_shared<LocalMediaPlayer>(LibVlcMediaEngine::factory(), clock, &PlaybackAudioConverter::prepare);
    const auto flow = std::make_shared<MediaSessionFlow>(MediaSessionFlow::Dependencies{
        .clock = clock,
        .panels = {},
        .readMediaInfo = {},
        .makeStream =
            [context, authentication] {
                return std::make_shared<MediaTranslationStream>(
                    MediaTranslationStream::Dependencies{context, authentication});
            },
    });
    TranslationModel model(TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = player,
        .preferences = {},
        .history = std::make_shared<TranslationHistoryStore>(),
        .liveFlow = {},
        .mediaFlow = flow,
        .filePanels = {},
    });
    VideoView view(player->videoSink());
    view.resize(320, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    model.configure(user);
    model.setTarget(QStringLiteral("de"));
    model.setMode(TranslationMode::media);
    model.acceptMediaFile(QUrl::fromLocalFile(path));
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
    while (elapsed.elapsed() < 40000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QList<QJsonObject> texts = server.texts();
        const auto task = std::find_if(texts.cbegin(), texts.cend(),
                                       [](const QJsonObject& frame) { return isAction(frame, "run-task"); });
        if (!answered && task != texts.cend()) {
            const QString taskID =
                task->value(QStringLiteral("header")).toObject().value(QStringLiteral("task_id")).toString();
            server.send(result(taskID, 1, 2000, 3500, QStringLiteral("Erster Ton")));
            server.send(result(taskID, 2, 5000, 6500, QStringLiteral("Zweiter Ton")));
            answered = true;
        }
        if (answered && !finished && std::any_of(texts.cbegin(), texts.cend(), [](const QJsonObject& frame) {
                return isAction(frame, "finish-task");
            })) {
            server.send(taskEvent(
                QStringLiteral("task-finished"),
                task->value(QStringLiteral("header")).toObject().value(QStringLiteral("task_id")).toString()));
            finished = true;
        }
        if (model.state() == State::running) {
            const std::optional<TranslationLine> line = model.currentLine();
            samples.append({model.position(), line ? line->translated : QString()});
        }
        if (finished && model.state() == State::idle) {
            break;
        }
        if (model.state() == State::failed) {
            break;
        }
    }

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
    EXPECT_GT(inFirst, 0);
    EXPECT_GT(inSecond, 0);

    // The record reached the account's history file.
    const std::optional<QUrl> historyFile = TranslationHistory::location(user);
    ASSERT_TRUE(historyFile);
    QList<TranslationRecord> saved;
    QElapsedTimer saving;
    saving.start();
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

    model.configure(std::nullopt);
    QDir(QFileInfo(historyFile->toLocalFile()).absolutePath()).removeRecursively();
}

} // namespace
