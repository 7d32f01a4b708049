#include "translation/TranslationPresentation.h"

#include "support/ScriptedTranslationFlow.h"
#include "support/VirtualClock.h"
#include "support/WritableProperties.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>

namespace {

// A final or open "result-generated" message for one sentence.
QJsonObject presentationResult(qint64 sentence, qint64 begin, qint64 end, const QString& original,
                               const QString& translated, bool final)
{
    const QJsonObject transcription{{QStringLiteral("text"), original}};
    const QJsonObject translation{
        {QStringLiteral("text"), translated},      {QStringLiteral("lang"), QStringLiteral("en")},
        {QStringLiteral("sentence_id"), sentence}, {QStringLiteral("begin_time"), begin},
        {QStringLiteral("end_time"), end},         {QStringLiteral("sentence_end"), final}};
    return QJsonObject{
        {QStringLiteral("header"), QJsonObject{{QStringLiteral("event"), QStringLiteral("result-generated")}}},
        {QStringLiteral("payload"),
         QJsonObject{
             {QStringLiteral("output"), QJsonObject{{QStringLiteral("transcription"), transcription},
                                                    {QStringLiteral("translations"), QJsonArray{translation}}}}}},
    };
}

TranslationLine presentationTestLine(const QString& id, qint64 start, qint64 end)
{
    TranslationLine made;
    made.id = id;
    made.start = start;
    made.end = end;
    made.original = QStringLiteral("said ") + id;
    made.translated = QStringLiteral("gesagt ") + id;
    made.language = QStringLiteral("en");
    made.final = true;
    return made;
}

} // namespace

// The presentation of a model whose sessions reach running at once, on a virtual clock.
class TranslationPresentationTest : public ::testing::Test
{
protected:
    void running(TranslationMode mode)
    {
        model->configure(QUuid::createUuid());
        host().setMode(mode);
        host().setFileURL(QUrl::fromLocalFile(QStringLiteral("/films/talk.mp4")));
        model->start();
        ASSERT_EQ(model->state(), TranslationModel::State::running);
    }

    void deliver(const QJsonObject& message)
    {
        host().handleRealtimeMessage(message, model->generation(), QStringLiteral("P"), 0);
    }

    TranslationSessionHost host() const { return TranslationSessionHost(model.get()); }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<ScriptedTranslationFlow> flow = std::make_shared<ScriptedTranslationFlow>();
    std::unique_ptr<TranslationModel> model = std::make_unique<TranslationModel>(TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = {},
        .preferences = {},
        .history = {},
        .historyFolder = {},
        .liveFlow = flow,
        .mediaFlow = flow,
        .filePanels = {},
    });
    TranslationPresentation* presentation = model->presentation();
};

TEST_F(TranslationPresentationTest, TheCurrentLineOfMediaHoldsThePosition)
{
    host().setLines(
        {presentationTestLine(QStringLiteral("a"), 0, 2000), presentationTestLine(QStringLiteral("b"), 3000, 5000)});
    ASSERT_TRUE(presentation->currentLine().has_value()) << "outside media, the last line";
    EXPECT_EQ(presentation->currentLine()->id, QStringLiteral("b"));

    host().setMode(TranslationMode::media);
    const auto at = [this](double seconds) {
        host().setPosition(seconds);
        const std::optional<TranslationLine> current = presentation->currentLine();
        return current ? current->id : QStringLiteral("none");
    };
    EXPECT_EQ(at(3.0), QStringLiteral("b"));
    EXPECT_EQ(at(2.5), QStringLiteral("none"));
    EXPECT_EQ(at(5.0), QStringLiteral("none"));
    EXPECT_EQ(at(1.9999), QStringLiteral("a"));
    EXPECT_EQ(at(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("none"));
    EXPECT_EQ(at(std::numeric_limits<double>::infinity()), QStringLiteral("none"));
}

// The current line a caption shows, kept as results merge in and the position moves, against the
// answer of a walk over all lines: results of overlapping sentences (some late, inserted before
// later lines; some moving their start) at a still position and then at moving positions. The
// change signal fires exactly when the line's id or one of its texts changes, and a view reading the
// property while the list announces a row already sees the line that row makes current.
TEST_F(TranslationPresentationTest, TheCurrentLineFollowsResultsAsAWalkOverAllLinesWould)
{
    running(TranslationMode::media);
    host().setPosition(20.0);
    const auto walk = [this]() -> std::optional<TranslationLine> {
        const QList<TranslationLine>& all = model->lines();
        const auto t = qint64(model->position() * 1000);
        for (auto line = all.crbegin(); line != all.crend(); ++line) {
            if (line->start <= t && t < line->end) {
                return *line;
            }
        }
        return std::nullopt;
    };
    const auto shown = [](const std::optional<TranslationLine>& line) {
        return line ? QStringList{line->id, line->original, line->translated} : QStringList{};
    };
    QSignalSpy changes(presentation, &TranslationPresentation::currentLineChanged);
    int expectedChanges = 0;
    QStringList before = shown(walk());
    QStringList seenDuringRows;
    const auto record = [&] { seenDuringRows = shown(presentation->currentLine()); };
    QObject::connect(presentation->transcript(), &QAbstractItemModel::rowsInserted, model.get(), record);
    QObject::connect(presentation->transcript(), &QAbstractItemModel::dataChanged, model.get(), record);

    std::mt19937 random(11);
    for (qint64 sentence = 0; sentence < 400; ++sentence) {
        if (sentence == 200) {
            // From here on the playback moves while the results arrive.
            host().setPosition(0.0);
        }
        if (sentence >= 200 && sentence % 3 == 0) {
            host().setPosition(model->position() + double(random() % 4000) / 1000);
            const QStringList now = shown(walk());
            ASSERT_EQ(shown(presentation->currentLine()), now) << "position " << model->position();
            expectedChanges += now != before ? 1 : 0;
            before = now;
        }
        const qint64 begin = qint64(random() % 40000);
        const qint64 end = begin + 500 + qint64(random() % 6000);
        // Every sentence comes twice: open and final, the final one sometimes with a new start.
        for (const bool final : {false, true}) {
            const qint64 from = final && sentence % 5 == 0 ? qint64(random() % 40000) : begin;
            seenDuringRows = shown(walk());
            deliver(presentationResult(sentence, from, std::max(end, from + 500),
                                       QStringLiteral("said %1").arg(sentence),
                                       final ? QStringLiteral("gesagt %1").arg(sentence) : QString(), final));
            const QStringList now = shown(walk());
            ASSERT_EQ(shown(presentation->currentLine()), now)
                << "sentence " << sentence << (final ? " final" : " open");
            ASSERT_EQ(seenDuringRows, now) << "sentence " << sentence;
            expectedChanges += now != before ? 1 : 0;
            before = now;
        }
    }
    EXPECT_GT(expectedChanges, 10);
    EXPECT_EQ(changes.count(), expectedChanges);

    // A mode without a position shows the last line; coming back finds the line at the position.
    host().setMode(TranslationMode::conversation);
    EXPECT_EQ(presentation->currentLine()->id, model->lines().last().id);
    host().setMode(TranslationMode::media);
    EXPECT_EQ(shown(presentation->currentLine()), shown(walk()));
}

TEST_F(TranslationPresentationTest, PresentationSignalsFollowTheirFlagsInOrder)
{
    QStringList signalled;
    QObject::connect(presentation, &TranslationPresentation::overlayUpdated, model.get(), [&] {
        signalled << QStringLiteral("overlay ") + QString::number(presentation->overlayVisible());
    });
    QObject::connect(presentation, &TranslationPresentation::fullScreenUpdated, model.get(), [&] {
        signalled << QStringLiteral("fullScreen ") + QString::number(presentation->fullScreenPresented());
    });
    QObject::connect(presentation, &TranslationPresentation::workspaceRequested, model.get(),
                     [&] { signalled << QStringLiteral("workspace"); });

    presentation->toggleOverlay();
    presentation->setFullScreen(true);
    presentation->setFullScreen(true);
    presentation->toggleOverlay();
    host().setMediaHasVideo(true);
    host().setMediaHasVideo(true);
    model->returnToWorkspace();

    const QStringList expected{QStringLiteral("overlay 1"),    QStringLiteral("overlay 0"),
                               QStringLiteral("fullScreen 1"), QStringLiteral("fullScreen 0"),
                               QStringLiteral("overlay 1"),    QStringLiteral("overlay 1"),
                               QStringLiteral("overlay 0"),    QStringLiteral("workspace")};
    EXPECT_EQ(signalled, expected);
    EXPECT_TRUE(model->workspacePresented());
}

// Views write only the display settings of the current mode; everything else they show is read-only
// and tells its changes, and the transcript list is the presentation's for its whole life.
TEST_F(TranslationPresentationTest, ViewsWriteOnlyTheCurrentDisplaySettings)
{
    EXPECT_EQ(writableProperties(TranslationPresentation::staticMetaObject),
              QStringList{QStringLiteral("currentDisplaySettings")});
    EXPECT_EQ(model->property("presentation").value<TranslationPresentation*>(), presentation);
}

// The current display settings are those of the session's mode: a change of mode announces them
// when they differ, and writing them keeps them for that mode only.
TEST_F(TranslationPresentationTest, TheCurrentDisplaySettingsFollowTheMode)
{
    QSignalSpy changes(presentation, &TranslationPresentation::currentDisplaySettingsChanged);
    TranslationDisplaySettings large = presentation->currentDisplaySettings();
    large.fontSize += 6;
    presentation->setCurrentDisplaySettings(large);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(presentation->displaySettings(TranslationMode::microphone), large);
    EXPECT_NE(presentation->displaySettings(TranslationMode::media), large);

    host().setMode(TranslationMode::media);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(presentation->currentDisplaySettings(), presentation->displaySettings(TranslationMode::media));
    host().setMode(TranslationMode::conversation);
    EXPECT_EQ(changes.count(), 2) << "neither has settings of its own: both show the defaults";
    host().setMode(TranslationMode::microphone);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(presentation->currentDisplaySettings(), large);
}
