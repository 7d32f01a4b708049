// The model's saved translations on real files: the read at sign-in, the saves after commits,
// renames and deletes, and a file that must be kept as it is.
#include "translation/TranslationModel.h"

#include "core/TranslationMode.h"
#include "support/AwaitTask.h"
#include "support/EmptyUserHomes.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/VirtualClock.h"
#include "translation/TranslationHistory.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationPreferenceStore.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationSessionHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Every language pair the model saves, in order.
class RecordingPreferences final : public TranslationPreferenceStore
{
public:
    std::optional<QVariantMap> load(const QUuid&) const override { return std::nullopt; }
    // Applies an empty map, so the model starts from the default preferences whatever the account.
    TranslationPreferences::Values values(const std::optional<QUuid>&) const override
    {
        return TranslationPreferences::apply(QVariantMap());
    }
    // Each entry has the form "fr>ja". The account is not recorded.
    void save(const TranslationModel& model, const QUuid&) override
    {
        saved.append(model.source() + QLatin1Char('>') + model.target());
    }

    QStringList saved;
};

std::string translationModelHistoryTestModeOf(const QString& path)
{
    struct stat info = {};
    // Does not follow symbolic links, and any failure reads as "absent".
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return "absent";
    }
    return QString::number(info.st_mode & 07777, 8).toStdString();
}

QByteArray translationModelHistoryTestContents(const QString& path)
{
    QFile file(path);
    // An absent file gives empty bytes, which never equal an encoded history, as that has at least
    // "[]".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts are built from the id, so "l1" gives "said l1" and "dit l1" and lines with different
// ids compare unequal.
TranslationLine finalLine(const QString& id)
{
    return TranslationLine{.id = id,
                           .start = 0,
                           .end = 800,
                           .original = QStringLiteral("said ") + id,
                           .translated = QStringLiteral("dit ") + id,
                           .language = QStringLiteral("en"),
                           .final = true};
}

// The title also serves as the id of the record's only line. The languages fr and ja are the ones
// expected later when a record is opened.
TranslationRecord savedRecord(const QString& title, TranslationMode mode = TranslationMode::conversation)
{
    return TranslationRecord{.date = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC),
                             .title = title,
                             .mode = mode,
                             .source = QStringLiteral("fr"),
                             .target = QStringLiteral("ja"),
                             .lines = {finalLine(title)}};
}

class TranslationModelHistoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The model gets the real store and a scripted live flow. The services left empty are not
        // needed by these tests.
        model = std::make_unique<TranslationModel>(TranslationModel::Services{
            .clock = clock,
            .telemetry = {},
            .player = {},
            .preferences = preferences,
            .history = store,
            .historyFolder = home.path(),
            .liveFlow = flow,
            .mediaFlow = {},
            .filePanels = {},
        });
    }

    void TearDown() override { model.reset(); }

    QString file(const QUuid& account) const
    {
        return TranslationHistory::location(account, home.path())->toLocalFile();
    }
    QString file() const { return file(user); }

    // Call this before configure(), which starts the read. It creates the account's folder as
    // well, and a failed assertion here ends only the helper.
    void writeFile(const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).absolutePath()));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // A session's final line committed as the open record.
    void commit(const QString& lineID)
    {
        // The new line is added to those already in the transcript, so repeated commits let the
        // open record grow.
        QList<TranslationLine> lines = model->lines();
        lines.append(finalLine(lineID));
        host().setLines(lines);
        model->commitRecord();
    }

    // Serves events until `condition` holds; false after 15 s.
    static bool serve(const std::function<bool()>& condition)
    {
        // The condition is tested before the time, so one that already holds returns at once
        // without serving events. Each round serves events for up to 5 ms, and the limit turns an
        // outcome that never comes into a failed assertion instead of a hang.
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.hasExpired(15000)) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Everything handed to the store so far has run and its outcome reached the model: the store
    // runs one call at a time, so a read asked for now ends after them.
    void drain()
    {
        // No test creates this file. Reading it only takes a place in the store's queue, and the
        // events served afterwards deliver results that are waiting for the model.
        awaitTask(store->read(QUrl::fromLocalFile(home.filePath(QStringLiteral("nothing.json")))));
        QCoreApplication::processEvents();
    }

    // Reads the file again on each round, so an older state on disk just means another round until
    // the awaited save has landed.
    bool fileHolds(const QList<TranslationRecord>& records)
    {
        return serve(
            [&] { return translationModelHistoryTestContents(file()) == TranslationHistory::encode(records); });
    }

    // The data folder the model is handed; the process's own data home is another one.
    QTemporaryDir home;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<RecordingPreferences> preferences = std::make_shared<RecordingPreferences>();
    std::shared_ptr<TranslationHistoryStore> store = std::make_shared<TranslationHistoryStore>();
    std::shared_ptr<ScriptedTranslationFlow> flow = std::make_shared<ScriptedTranslationFlow>();
    // Declared after the services and the folder, and also reset in TearDown, so the model goes
    // before anything it was handed.
    std::unique_ptr<TranslationModel> model;

    // The session side of the model, as a flow has it.
    TranslationSessionHost host() const { return TranslationSessionHost(model.get()); }
    QUuid user = QUuid::createUuid();
};

TEST_F(TranslationModelHistoryTest, ANewAccountGetsItsOwnerOnlyFileAtTheFirstCommit)
{
    // Starts the read of a file that does not exist. That is neither an error nor a reason to
    // create a folder, as the checks after drain() show.
    model->configure(user);
    EXPECT_EQ(model->historyURL(), TranslationHistory::location(user, home.path()));
    drain();
    EXPECT_TRUE(model->records().isEmpty());
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(translationModelHistoryTestModeOf(home.filePath(QStringLiteral("Quibrel"))), "absent");

    commit(QStringLiteral("l1"));
    ASSERT_TRUE(fileHolds(model->records()));
    ASSERT_EQ(model->records().size(), 1);
    // The committed record carries the id of the model's open record, which links the saved entry
    // to the transcript on screen.
    EXPECT_EQ(model->records().first().id, model->recordID());
    EXPECT_EQ(translationModelHistoryTestModeOf(home.filePath(QStringLiteral("Quibrel"))), "700");
    EXPECT_EQ(translationModelHistoryTestModeOf(home.filePath(QStringLiteral("Quibrel/Translations"))), "700");
    EXPECT_EQ(translationModelHistoryTestModeOf(QFileInfo(file()).absolutePath()), "700");
    EXPECT_EQ(translationModelHistoryTestModeOf(file()), "600");
    EXPECT_EQ(model->message(), std::nullopt);
}

// The history lives in the folder the model was handed, and nowhere else: not in the data folder
// the system would name for this process.
TEST_F(TranslationModelHistoryTest, TheFileIsInTheHandedFolderAndNowhereElse)
{
    // The user's homes, empty while the history is read and saved: they stay so.
    const EmptyUserHomes homes;
    ASSERT_TRUE(homes.isValid());
    // Asked for while the replaced homes are in force, so it names the folder this process would
    // use by default.
    const QString systemDataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Canonical paths are compared so that a symbolic link cannot make one folder look like two.
    // If both were the same, the later checks would prove nothing.
    ASSERT_NE(QDir(systemDataHome).canonicalPath(), QDir(home.path()).canonicalPath());
    model->configure(user);
    commit(QStringLiteral("l1"));
    ASSERT_TRUE(fileHolds(model->records()));
    EXPECT_TRUE(QFileInfo(file()).absoluteFilePath().startsWith(home.path() + u'/'));
    EXPECT_FALSE(QFileInfo::exists(systemDataHome + QStringLiteral("/Quibrel/Translations")));
    EXPECT_TRUE(homes.files().isEmpty()) << homes.files().join(u' ').toStdString();
}

// A commit may come before the read has ended. The saved records must then be added behind the new
// one, and the file must hold all of them, not the new one alone.
TEST_F(TranslationModelHistoryTest, CommitsMadeWhileTheFileIsReadKeepTheSavedRecords)
{
    const QList<TranslationRecord> saved{savedRecord(QStringLiteral("Podcast"), TranslationMode::systemAudio),
                                         savedRecord(QStringLiteral("Lecture"))};
    QByteArray text = TranslationHistory::encode(saved);
    // Encoding writes the current mode name, so the old one is put into the text afterwards.
    text.replace("systemAudio", "browser");
    writeFile(text);

    model->configure(user);
    // The read runs on the store's thread; nothing of it has reached the model yet.
    EXPECT_TRUE(model->records().isEmpty());
    commit(QStringLiteral("l1"));
    ASSERT_EQ(model->records().size(), 1);

    // One record from the early commit plus two from the file make 3, with the new record in
    // front.
    ASSERT_TRUE(serve([this] { return model->records().size() == 3; }));
    EXPECT_EQ(model->records().mid(1), saved);
    ASSERT_TRUE(fileHolds(model->records()));
    // The merged save rewrites the old records too, which replaces the former mode name.
    EXPECT_FALSE(translationModelHistoryTestContents(file()).contains("browser"));
}

// The first account's file holds a record, so a late result applied to the second account would
// show up in its list. The drain makes sure that both reads are over before the check.
TEST_F(TranslationModelHistoryTest, ANewerConfigureDropsTheEarlierRead)
{
    writeFile(TranslationHistory::encode({savedRecord(QStringLiteral("Someone else's"))}));
    model->configure(user);
    const QUuid other = QUuid::createUuid();
    model->configure(other);
    drain();
    EXPECT_TRUE(model->records().isEmpty());
    EXPECT_EQ(model->message(), std::nullopt);
}

class TranslationModelUnreadableHistory : public TranslationModelHistoryTest,
                                          public testing::WithParamInterface<std::pair<const char*, QByteArray>>
{
};

// Once a file proves unreadable, every change the user makes stays in memory and saving is
// blocked. This includes a commit made before the read ended. Only another configure, with a file
// that can be read, lifts the block.
TEST_P(TranslationModelUnreadableHistory, IsKeptByteForByteWhateverTheUserDoes)
{
    writeFile(GetParam().second);
    model->configure(user);
    // Asked for before the file was read: it waits, then finds the file must be kept.
    commit(QStringLiteral("early"));
    ASSERT_TRUE(serve([this] { return model->persistenceBlocked(); }));
    EXPECT_EQ(model->message(), QStringLiteral("Unable to read saved translations. Your existing file has been kept."));

    // Taken after the early commit has been dealt with, so a rise from here on could only come
    // from the edits below.
    const qint64 revision = model->saveRevision();
    commit(QStringLiteral("later"));
    model->renameRecord(model->recordID(), QStringLiteral("Renamed"));
    model->deleteRecord(model->recordID());
    // Deleting an unknown id does ask for a save when the file is readable, so the block has to
    // stop this path as well.
    model->deleteRecord(QUuid::createUuid());
    drain();
    EXPECT_EQ(model->saveRevision(), revision) << "no save is even asked for";
    EXPECT_EQ(translationModelHistoryTestContents(file()), GetParam().second);

    // The next configure reads again, and may find it readable.
    writeFile("[]");
    // The same account is configured again; no other step clears the blocked state in this test.
    model->configure(user);
    drain();
    EXPECT_FALSE(model->persistenceBlocked());
    commit(QStringLiteral("fresh"));
    EXPECT_TRUE(fileHolds(model->records()));
}

// The second text is valid JSON, but "Browser" with a capital B is not the old mode name that
// decoding accepts.
INSTANTIATE_TEST_SUITE_P(
    Files, TranslationModelUnreadableHistory,
    testing::Values(std::pair{"invalidJson", QByteArray(R"([{"id":"0A1B2C3D-4E5F-)")},
                    std::pair{"unknownMode", QByteArray(R"([{"date":1,"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",)"
                                                        R"("lines":[],"mode":"Browser","source":"en","target":"de",)"
                                                        R"("title":"x"}])")}),
    [](const auto& info) { return std::string(info.param.first); });

// The real store behind a gate: a save reaches the disk only once the test opens the gate, so what
// the test does in between (an account change) comes first however fast the worker is.
class GatedHistory final : public TranslationHistoryAccess
{
public:
    explicit GatedHistory(std::shared_ptr<TranslationHistoryStore> store) : m_store(std::move(store)) {}

    // Reads bypass the gate, so configure() can finish loading and drain() can work while a save
    // is held.
    QCoro::Task<Reading> read(QUrl url) override { return m_store->read(std::move(url)); }
    // The arguments are taken by value because the coroutine is suspended at the gate and may
    // outlive the caller's own copies.
    QCoro::Task<void> save(QList<TranslationRecord> records, QUrl url, qint64 revision) override
    {
        auto opened = gate.wait();
        // The store does not learn of the save before this point. Waiting here instead of inside
        // the store keeps its queue free for the reads that drain() needs.
        co_await opened;
        auto saving = m_store->save(std::move(records), std::move(url), revision);
        // A failure in the store is rethrown here and so reaches the model as if it had called the
        // store directly.
        co_await std::move(saving);
    }

    HeldStep gate;

private:
    std::shared_ptr<TranslationHistoryStore> m_store;
};

struct FailedSaveCase
{
    const char* name;
    // What happens between the commit and the end of its save: nothing, a sign-out, another account.
    std::optional<bool> signInAnother;
    // Whether the model must show the message about the failed save.
    bool message;
};

class TranslationModelFailedSave : public TranslationModelHistoryTest,
                                   public testing::WithParamInterface<FailedSaveCase>
{
};

// Holds a save that is bound to fail, changes the account or not, and then lets it run. The
// failure belongs to the account that asked for the save, so after a sign-out or a change of
// account it must not appear.
TEST_P(TranslationModelFailedSave, SaysSoOnlyWhileTheSameAccountIsConfigured)
{
    // A file where the account's folder belongs: the folder cannot be made.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QFileInfo(file()).absolutePath()).absolutePath()));
    // The parent exists and this plain file takes the name of the account's folder, which makes
    // the save fail on disk for real.
    QFile obstacle(QFileInfo(file()).absolutePath());
    ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));
    obstacle.close();

    const auto gated = std::make_shared<GatedHistory>(store);
    // Replaces the model from SetUp, whose saves would go straight to the store.
    model = std::make_unique<TranslationModel>(TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = {},
        .preferences = preferences,
        .history = gated,
        .historyFolder = home.path(),
        .liveFlow = {},
        .mediaFlow = {},
        .filePanels = {},
    });
    model->configure(user);
    // Ends the read first, so that the commit asks for its save at once and does not wait for the
    // file to be loaded.
    drain();
    commit(QStringLiteral("l1"));
    if (GetParam().signInAnother) {
        // An engaged false signs out by configuring no account, while true configures a new one.
        model->configure(*GetParam().signInAnother ? std::optional(QUuid::createUuid()) : std::nullopt);
    }
    gated->gate.release();
    // After the release the save may reach the store only while the first drain serves events,
    // behind that drain's own read. The second drain's read is queued after the save, so its
    // outcome has arrived by then.
    drain();
    drain();
    if (GetParam().message) {
        EXPECT_EQ(model->message(), QStringLiteral("Unable to save this translation. You can still export it."));
        EXPECT_EQ(model->records().size(), 1) << "the records stay in memory";
    } else {
        EXPECT_EQ(model->message(), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Accounts, TranslationModelFailedSave,
                         testing::Values(FailedSaveCase{"sameAccount", std::nullopt, true},
                                         FailedSaveCase{"signedOut", false, false},
                                         FailedSaveCase{"otherAccount", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslationModelHistoryTest, RenameAndDeleteRewriteTheFile)
{
    const TranslationRecord first = savedRecord(QStringLiteral("First"));
    const TranslationRecord second = savedRecord(QStringLiteral("Second"));
    writeFile(TranslationHistory::encode({first, second}));
    model->configure(user);
    ASSERT_TRUE(serve([this] { return model->records().size() == 2; }));

    // The two leading blanks are trimmed, which leaves "Weekly sync" with a blank and a line
    // break, 13 characters. The limit of 120 then keeps 107 of the 130 letters.
    model->renameRecord(second.id, QStringLiteral("  Weekly sync \n") + QString(130, u'x'));
    ASSERT_TRUE(fileHolds(model->records()));
    EXPECT_EQ(model->records().at(1).title, QStringLiteral("Weekly sync \n") + QString(107, u'x'));

    const qint64 revision = model->saveRevision();
    // A title of blanks only and an unknown id are both refused, so neither raises the save
    // revision.
    model->renameRecord(first.id, QStringLiteral(" \n "));
    model->renameRecord(QUuid::createUuid(), QStringLiteral("Nobody"));
    EXPECT_EQ(model->saveRevision(), revision) << "a rename that changes nothing saves nothing";

    model->deleteRecord(first.id);
    ASSERT_TRUE(fileHolds({model->records()}));
    EXPECT_EQ(model->records().size(), 1);

    model->deleteRecord(QUuid::createUuid());
    // Counted from before both deletes: one step for the record that went and one for the unknown
    // id.
    EXPECT_EQ(model->saveRevision(), revision + 2) << "a delete saves even when nothing went";
}

// The open record is also the transcript on screen. Deleting it clears the lines and gives the
// model a new record id, so a later commit cannot bring the deleted record back under its old id.
TEST_F(TranslationModelHistoryTest, DeletingTheOpenRecordClearsItsTranscript)
{
    model->configure(user);
    drain();
    commit(QStringLiteral("l1"));
    const QUuid open = model->recordID();
    model->deleteRecord(open);
    EXPECT_TRUE(model->lines().isEmpty());
    EXPECT_NE(model->recordID(), open);
    EXPECT_TRUE(model->records().isEmpty());
    // The file stays and holds an empty list; deleting the last record does not remove it.
    EXPECT_TRUE(fileHolds({}));
}

TEST_F(TranslationModelHistoryTest, OpeningARecordShowsItWithItsLanguages)
{
    model->configure(user);
    drain();
    TranslationRecord record = savedRecord(QStringLiteral("Interview"), TranslationMode::media);
    record.lines.append(finalLine(QStringLiteral("second")));
    // Forgets the pairs saved while the model was being set up, so the check after the refused
    // opening sees only what came later.
    preferences->saved.clear();

    // A live session, paused.
    model->begin(TranslationMode::microphone);
    ASSERT_EQ(model->state(), TranslationModel::State::running);
    // Stopping with true leaves the session paused, so it can be resumed and still owns its
    // record.
    awaitTask(model->stop(true));
    ASSERT_EQ(model->state(), TranslationModel::State::paused);
    model->openRecord(record);
    EXPECT_EQ(model->viewedRecord(), std::nullopt) << "a paused session keeps its record";
    EXPECT_TRUE(preferences->saved.isEmpty());

    // Resumed, and failed.
    flow->outcome = ScriptedTranslationFlow::Outcome::fails;
    // The flow is scripted to fail with this error when the session resumes. The state changes
    // only as events are served, hence the wait below.
    flow->error = std::make_exception_ptr(std::runtime_error("lost"));
    model->start();
    ASSERT_TRUE(serve([this] { return model->state() == TranslationModel::State::failed; }));
    // Connected after the failure, so only updates from opening the record are counted.
    int overlayCalls = 0;
    QObject::connect(model->presentation(), &TranslationPresentation::overlayUpdated, model.get(),
                     [&overlayCalls] { ++overlayCalls; });
    // A failed session, unlike a paused one, gives way. The record's mode, id, lines and languages
    // replace the session's, and the state returns to idle.
    model->openRecord(record);
    EXPECT_EQ(model->viewedRecord(), record);
    EXPECT_EQ(model->mode(), TranslationMode::media);
    EXPECT_TRUE(model->workspacePresented());
    EXPECT_EQ(model->recordID(), record.id);
    EXPECT_EQ(model->lines(), record.lines);
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_EQ(model->sessionMode(), TranslationMode::media);
    EXPECT_EQ(model->sessionSource(), QStringLiteral("fr"));
    EXPECT_EQ(model->sessionTarget(), QStringLiteral("ja"));
    EXPECT_FALSE(model->presentation()->overlayVisible());
    // At least one update is required and not an exact number, as opening a record changes several
    // things the overlay may show.
    EXPECT_GE(overlayCalls, 1);
    // Opening the record takes over its languages as the current pair, and that pair is saved like
    // one the user picked.
    EXPECT_EQ(preferences->saved.last(), QStringLiteral("fr>ja"));
}

} // namespace
