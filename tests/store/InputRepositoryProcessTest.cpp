#include "RepositoryFixture.h"

#include <QProcess>
#include <QSet>

namespace {

struct ProcessCase
{
    const char* name;
    const char* command; // of the helper: "append" or "save"
    int editsEach;
};

class RepositoryProcessTest : public RepositoryTest, public ::testing::WithParamInterface<ProcessCase>
{
};

// Both processes change the same cache at the same time; "cache.lock" must order every one of their
// read-modify-writes, or edits get lost.
TEST_P(RepositoryProcessTest, EditsMadeByTwoProcessesAtOnceAreAllKept)
{
    const ProcessCase c = GetParam();
    QProcess helper;
    helper.start(QStringLiteral(REPOSITORY_TEST_HELPER),
                 {QString::fromLatin1(c.command), dir.path(), userId.toString(QUuid::WithoutBraces),
                  QString::number(c.editsEach)});
    ASSERT_TRUE(helper.waitForStarted(5000));
    ASSERT_TRUE(helper.waitForReadyRead(10000));
    ASSERT_EQ(helper.readLine().trimmed(), "ready") << helper.readAllStandardError().toStdString();
    helper.write("go\n");
    helper.waitForBytesWritten(5000);

    for (int n = 0; n < c.editsEach; ++n) {
        DictionaryEntry entry;
        entry.term = QStringLiteral("test-%1").arg(n);
        if (QByteArrayView(c.command) == "append") {
            storage.updateCache([&](InputCache& cache) { cache.dictionary.append(entry); });
        } else {
            awaitTask(repository.saveDictionaryEntry(entry));
        }
    }
    // The helper may have ended already while the test's own edits ran the event loop.
    ASSERT_TRUE(helper.state() == QProcess::NotRunning || helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();

    const InputCache cache = *stored();
    QSet<QString> terms;
    for (const DictionaryEntry& entry : cache.dictionary) {
        terms.insert(entry.term);
    }
    EXPECT_EQ(cache.dictionary.size(), 2 * c.editsEach);
    for (int n = 0; n < c.editsEach; ++n) {
        EXPECT_TRUE(terms.contains(QStringLiteral("test-%1").arg(n)));
        EXPECT_TRUE(terms.contains(QStringLiteral("helper-%1").arg(n)));
    }
    if (QByteArrayView(c.command) == "save") {
        EXPECT_EQ(cache.outbox.size(), 2 * c.editsEach);
    }
}

// The repository's own edits each queue a change, so they stop at the outbox limit of 100.
INSTANTIATE_TEST_SUITE_P(Processes, RepositoryProcessTest,
                         ::testing::Values(ProcessCase{"cacheChanges", "append", 200},
                                           ProcessCase{"repositoryEdits", "save", 50}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
