// The translation model's transcript as a list model: what a view bound to it sees while results
// arrive, and when the whole list is replaced.
#include "translation/TranscriptListModel.h"

#include "support/RealtimeResults.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/VirtualClock.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>

namespace {

// What a view bound to the list is told, one entry per notification.
struct Notifications
{
    explicit Notifications(QAbstractItemModel* list)
    {
        QObject::connect(list, &QAbstractItemModel::rowsInserted, &context,
                         [this](const QModelIndex&, int first, int last) {
                             ++inserted;
                             lastRows = {first, last};
                         });
        QObject::connect(list, &QAbstractItemModel::dataChanged, &context,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             ++changed;
                             lastRows = {from.row(), to.row()};
                         });
        QObject::connect(list, &QAbstractItemModel::modelReset, &context, [this] { ++resets; });
        QObject::connect(list, &QAbstractItemModel::layoutChanged, &context, [this] { ++layouts; });
        QObject::connect(list, &QAbstractItemModel::rowsRemoved, &context, [this] { ++removed; });
        QObject::connect(list, &QAbstractItemModel::rowsMoved, &context, [this] { ++moved; });
    }
    int total() const { return inserted + changed + resets + layouts + removed + moved; }

    QObject context;
    int inserted = 0;
    int changed = 0;
    int resets = 0;
    int layouts = 0;
    int removed = 0;
    int moved = 0;
    std::pair<int, int> lastRows{-1, -1};
};

class TranscriptListModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        model = std::make_unique<TranslationModel>(TranslationModel::Services{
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
        model->configure(QUuid::createUuid());
    }

    void TearDown() override
    {
        model.reset();
        QCoreApplication::processEvents();
    }

    void deliver(const QJsonObject& message)
    {
        TranslationSessionHost(model.get()).handleRealtimeMessage(message, model->generation(), QStringLiteral("P"), 0);
    }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<ScriptedTranslationFlow> flow = std::make_shared<ScriptedTranslationFlow>();
    std::unique_ptr<TranslationModel> model;
};

// 5,000 results of a long session, every sentence first open and then final, some arriving late
// with an earlier start: each message is one inserted or one changed row, never a reset, and the
// row announced is the row that holds the line.
TEST_F(TranscriptListModelTest, EachMergedResultIsOneRowInsertedOrChanged)
{
    model->begin(TranslationMode::conversation);
    ASSERT_EQ(model->state(), TranslationModel::State::running);
    TranscriptListModel* list = model->presentation()->transcript();
    Notifications seen(list);
    QSignalSpy linesChanged(model.get(), &TranslationModel::linesChanged);

    std::mt19937 random(7);
    int expectedInserts = 0;
    int expectedChanges = 0;
    for (qint64 sentence = 0; sentence < 2500; ++sentence) {
        // Every tenth sentence is reported late, with a start among the earlier ones.
        const qint64 begin = sentence % 10 == 9 ? qint64(random() % std::uint32_t(sentence)) * 1000 : sentence * 1000;
        const QString original = QStringLiteral("said %1").arg(sentence);
        const QString translated = QStringLiteral("gesagt %1").arg(sentence);
        for (const bool final : {false, true}) {
            const int before = seen.total();
            deliver(sentenceResult(sentence, begin, begin + 900, original, final ? translated : QString(), final));
            ASSERT_EQ(seen.total(), before + 1) << "sentence " << sentence << (final ? " final" : " open");
            const QString id = QStringLiteral("P:%1").arg(sentence);
            const QModelIndex row = list->index(seen.lastRows.first);
            ASSERT_EQ(seen.lastRows.first, seen.lastRows.second);
            ASSERT_EQ(row.data(TranscriptListModel::idRole).toString(), id);
            ASSERT_EQ(row.data(TranscriptListModel::finalRole).toBool(), final);
            final ? ++expectedChanges : ++expectedInserts;
        }
    }
    EXPECT_EQ(seen.inserted, expectedInserts);
    EXPECT_EQ(seen.changed, expectedChanges);
    EXPECT_EQ(seen.resets + seen.layouts + seen.removed + seen.moved, 0);
    EXPECT_EQ(linesChanged.count(), 5000);
    EXPECT_EQ(list->rowCount(), 2500);
    EXPECT_EQ(list->lines(), model->lines());

    // A result that changes nothing tells nobody.
    deliver(sentenceResult(3, 3000, 3900, QStringLiteral("said 3"), QStringLiteral("gesagt 3"), true));
    EXPECT_EQ(seen.total(), expectedInserts + expectedChanges);
    EXPECT_EQ(linesChanged.count(), 5000);
}

// Qt's own checks of a list model's contract, over a session's messages and the replacements of the
// whole transcript around it.
TEST_F(TranscriptListModelTest, KeepsTheItemModelContract)
{
    TranscriptListModel* list = model->presentation()->transcript();
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);

    model->begin(TranslationMode::microphone);
    ASSERT_EQ(model->state(), TranslationModel::State::running);
    for (qint64 sentence = 0; sentence < 60; ++sentence) {
        const qint64 begin = (sentence % 7) * 500;
        deliver(sentenceResult(sentence, begin, begin + 900, QStringLiteral("s%1").arg(sentence), QString(), false));
        deliver(
            sentenceResult(sentence, begin + 10, begin + 910, QString(), QStringLiteral("t%1").arg(sentence), true));
    }
    EXPECT_EQ(list->rowCount(), 60);
    const QModelIndex first = list->index(0);
    EXPECT_FALSE(first.data(Qt::DisplayRole).toString().isEmpty());
    EXPECT_EQ(first.data(TranscriptListModel::lineRole).value<TranslationLine>(), model->lines().first());
    EXPECT_EQ(list->roleNames().value(TranscriptListModel::translatedRole), QByteArrayLiteral("translated"));

    // A stop ends the session; a new one starts with a cleared transcript.
    auto stopping = model->stop(true);
    Q_UNUSED(stopping);
    ASSERT_EQ(model->state(), TranslationModel::State::paused);
    Notifications seen(list);
    model->setTarget(QStringLiteral("fr"));
    model->start();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(seen.resets, 1) << "a new record replaces the transcript whole";
}

// Opening a saved record replaces the transcript whole: one reset, the record's lines as rows.
TEST_F(TranscriptListModelTest, OpeningARecordResetsTheList)
{
    TranslationRecord record;
    record.mode = TranslationMode::conversation;
    record.source = QStringLiteral("en");
    record.target = QStringLiteral("de");
    for (int i = 0; i < 3; ++i) {
        record.lines.append(TranslationLine{.id = QString::number(i),
                                            .start = i * 1000,
                                            .end = i * 1000 + 500,
                                            .original = QStringLiteral("o"),
                                            .translated = QStringLiteral("t"),
                                            .language = QStringLiteral("en"),
                                            .final = true});
    }
    Notifications seen(model->presentation()->transcript());
    model->openRecord(record);
    EXPECT_EQ(seen.resets, 1);
    EXPECT_EQ(seen.total(), 1);
    EXPECT_EQ(model->presentation()->transcript()->rowCount(), 3);
    EXPECT_EQ(model->presentation()->transcript()->index(2).data(TranscriptListModel::startRole).toLongLong(), 2000);
}

} // namespace
