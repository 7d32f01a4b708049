/*
 * Follows a transcript export from its lines to the file on disk. The first tests check the pure
 * text functions: timestamps, SRT blocks, plain text and the choice of texts by display content.
 * The panel tests then run the whole export, where a scripted file panel supplies the path and a
 * callback reports the end through the event loop. There a missing failure text stands for success
 * as well as for a cancelled panel, so the tests also look at the folder or file. The last test
 * calls the file writer directly.
 */
#include "translation/TranscriptExport.h"

#include "support/AwaitTask.h"
#include "support/ScriptedFilePanels.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Content = TranslationDisplaySettings::Content;
using Format = TranscriptExport::Format;

// Lines are final unless a test says otherwise, since only final ones are exported. The language
// is the same for all.
TranslationLine transcriptExportTestLine(const QString& id, qint64 start, qint64 end, const QString& original,
                                         const QString& translated, bool final = true)
{
    return TranslationLine{id, start, end, original, translated, QStringLiteral("en"), final};
}

struct StampCase
{
    qint64 milliseconds;
    const char* stamp;
};

class SrtTimestamp : public testing::TestWithParam<StampCase>
{
};

// 3'723'004 ms are 1 h, 2 min, 3 s and 4 ms. Negative times become zero, and hours neither wrap at
// 24 nor stop at two digits: 360'000'000 ms give 100:00:00,000.
TEST_P(SrtTimestamp, FormatsHoursMinutesSecondsAndMilliseconds)
{
    EXPECT_EQ(TranscriptExport::srtTimestamp(GetParam().milliseconds), QString::fromLatin1(GetParam().stamp));
}

INSTANTIATE_TEST_SUITE_P(Times, SrtTimestamp,
                         testing::Values(StampCase{3'723'004, "01:02:03,004"}, StampCase{-1, "00:00:00,000"},
                                         StampCase{-7'200'000, "00:00:00,000"}, StampCase{0, "00:00:00,000"},
                                         StampCase{59'999, "00:00:59,999"}, StampCase{360'000'000, "100:00:00,000"},
                                         StampCase{362'439'010, "100:40:39,010"}));

// The draft is left out before numbering, so it leaves no gap although it has the earliest start.
// b1 and b2 share a start and keep their given order, even though b2 ends first. A missing
// translation adds no line to its block, but a final line with no text at all still gets its
// number and times.
TEST(TranscriptExportTest, SrtHoldsFinalLinesSortedByStartAndNumberedFromOne)
{
    const QList<TranslationLine> lines{
        transcriptExportTestLine("c", 5000, 6000, "Third", "Dritte"),
        transcriptExportTestLine("draft", 0, 500, "Not yet", "Noch nicht", false),
        transcriptExportTestLine("a", 1000, 2000, "First", "Erste"),
        transcriptExportTestLine("b1", 3000, 4000, "Same start one", "Gleich eins"),
        transcriptExportTestLine("b2", 3000, 3500, "Same start two", ""),
        transcriptExportTestLine("empty", 7000, 7100, "", ""),
    };
    EXPECT_EQ(TranscriptExport::srtExportText(lines, true),
              QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nFirst\nErste\n"
                             "\n"
                             "2\n00:00:03,000 --> 00:00:04,000\n"
                             "Same start one\nGleich eins\n"
                             "\n"
                             "3\n00:00:03,000 --> 00:00:03,500\n"
                             "Same start two\n"
                             "\n"
                             "4\n00:00:05,000 --> 00:00:06,000\nThird\nDritte\n"
                             "\n"
                             "5\n00:00:07,000 --> 00:00:07,100\n\n"));
    // With nothing final the result is empty text, not a block without content.
    EXPECT_EQ(TranscriptExport::srtExportText({transcriptExportTestLine("draft", 0, 1, "a", "b", false)}, true),
              QString());
}

// Unlike SRT, plain text is not sorted: the line starting at 5000 stays first because it comes
// first in the list.
TEST(TranscriptExportTest, PlainTextKeepsTranscriptOrderWithEmptyLinesBetweenBlocks)
{
    const QList<TranslationLine> lines{
        transcriptExportTestLine("c", 5000, 6000, "Third", "Dritte"),
        transcriptExportTestLine("draft", 0, 500, "Not yet", "Noch nicht", false),
        transcriptExportTestLine("a", 1000, 2000, "First", ""),
        transcriptExportTestLine("b", 3000, 4000, "Second", "Zweite"),
    };
    // True exports the original with the translation below it; "First" has no translation and
    // stands alone.
    EXPECT_EQ(TranscriptExport::plainText(lines, true), QStringLiteral("Third\nDritte\n\nFirst\n\nSecond\nZweite"));
    // False exports only the translation. The middle line has none but keeps its empty block, so
    // two separators of two newlines each meet between the words.
    EXPECT_EQ(TranscriptExport::plainText(lines, false), QStringLiteral("Dritte\n\n\n\nZweite"));
    EXPECT_EQ(TranscriptExport::plainText({}, true), QString());
}

// The display content of the transcript's mode decides which texts are exported, in both formats.
struct ContentCase
{
    const char* name;
    // Without a value the request carries no stored settings; otherwise they hold the same content
    // as the field below.
    std::optional<Content> stored;
    Content content;
    const char* srt;
    const char* plain;
};

class ExportedContent : public testing::TestWithParam<ContentCase>
{
};

TEST_P(ExportedContent, ShowsTheTextsOfTheMode)
{
    const ContentCase& c = GetParam();
    TranscriptExport::Request request;
    // Given in reverse order of start, so one request shows both rules: SRT puts "Eins" first,
    // plain text puts "Zwei" first.
    request.lines = {transcriptExportTestLine("b", 2000, 3000, "Zwei", "Two"),
                     transcriptExportTestLine("a", 0, 1000, "Eins", "One")};
    if (c.stored) {
        TranslationDisplaySettings stored;
        stored.content = *c.stored;
        request.storedSettings = stored;
    }
    request.content = c.content;
    request.format = Format::srt;
    EXPECT_EQ(TranscriptExport::text(request), QString::fromUtf8(c.srt));
    // Only the format changes; both texts must come from the same lines and settings.
    request.format = Format::plainText;
    EXPECT_EQ(TranscriptExport::text(request), QString::fromUtf8(c.plain));
}

INSTANTIATE_TEST_SUITE_P(Contents, ExportedContent,
                         testing::Values(ContentCase{"bilingual", std::nullopt, Content::bilingual,
                                                     "1\n00:00:00,000 --> 00:00:01,000\nEins\nOne\n\n"
                                                     "2\n00:00:02,000 --> 00:00:03,000\nZwei\nTwo\n",
                                                     "Zwei\nTwo\n\nEins\nOne"},
                                         ContentCase{"original", Content::original, Content::original,
                                                     "1\n00:00:00,000 --> 00:00:01,000\nEins\n\n"
                                                     "2\n00:00:02,000 --> 00:00:03,000\nZwei\n",
                                                     "Zwei\n\nEins"},
                                         ContentCase{"translation", Content::translation, Content::translation,
                                                     "1\n00:00:00,000 --> 00:00:01,000\nOne\n\n"
                                                     "2\n00:00:02,000 --> 00:00:03,000\nTwo\n",
                                                     "Two\n\nOne"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Name and filter must agree on the extension, or the panel would propose a name that its own
// filter hides.
TEST(TranscriptExportTest, ProposesTheFileNameAndFilterOfItsFormat)
{
    EXPECT_EQ(TranscriptExport::proposedName(Format::srt), QStringLiteral("Quibrel.srt"));
    EXPECT_EQ(TranscriptExport::nameFilter(Format::srt), QStringLiteral("*.srt"));
    EXPECT_EQ(TranscriptExport::proposedName(Format::plainText), QStringLiteral("Quibrel.txt"));
    EXPECT_EQ(TranscriptExport::nameFilter(Format::plainText), QStringLiteral("*.txt"));
}

// An export through the scripted panel into a folder of the test's own.
class TranscriptExportPanelTest : public testing::Test
{
protected:
    struct Outcome
    {
        // Needed beside `failure`, which has no value both before the end and after a success.
        bool finished = false;
        std::optional<QString> failure;
    };

    // Display content and stored settings keep their defaults; the panel tests do not depend on
    // them beyond that.
    TranscriptExport::Request request(Format format, QList<TranslationLine> lines)
    {
        TranscriptExport::Request result;
        result.format = format;
        result.lines = std::move(lines);
        return result;
    }

    // Starts the export; its outcome is filled in when it finishes.
    bool begin(const TranscriptExport::Request& exported)
    {
        // The callback holds its own share of the outcome instead of the fixture, so a call that
        // comes after the test has ended still writes to a living object. The returned value tells
        // whether an export was begun at all.
        return TranscriptExport::begin(panels, exported, [outcome = outcome](std::optional<QString> failure) {
            outcome->finished = true;
            outcome->failure = std::move(failure);
        });
    }

    // Runs the event loop, which the export needs to finish, for at most five seconds. The ASSERT
    // leaves only this helper, not the test that called it.
    void waitForTheEnd()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return outcome->finished; }, 5000));
    }

    QTemporaryDir folder;
    ScriptedFilePanels panels;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

// An empty list is turned down at once: begin returns false and the callback is never called.
TEST_F(TranscriptExportPanelTest, NoLinesShowsNoPanel)
{
    EXPECT_FALSE(begin(request(Format::srt, {})));
    EXPECT_TRUE(panels.shown.isEmpty());
    // Lets a callback that was queued by mistake arrive before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->finished);
}

TEST_F(TranscriptExportPanelTest, CancelledPanelWritesNothing)
{
    ASSERT_TRUE(begin(request(Format::srt, {transcriptExportTestLine("a", 0, 1, "x", "y")})));
    ASSERT_EQ(panels.shown.size(), 1);
    // Checked with ASSERT because the next lines read the save options through the optional.
    ASSERT_TRUE(panels.shown.first().save.has_value());
    EXPECT_EQ(panels.shown.first().save->proposedName, QStringLiteral("Quibrel.srt"));
    EXPECT_EQ(panels.shown.first().save->nameFilter, QStringLiteral("*.srt"));
    // No answer was set beforehand, so the panel is still open and the export has to wait for it.
    EXPECT_FALSE(outcome->finished);

    // No URL means that the user cancelled. This ends the export without a failure text, as a
    // cancel is no error.
    panels.choose(std::nullopt);
    waitForTheEnd();
    EXPECT_EQ(outcome->failure, std::nullopt);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(TranscriptExportPanelTest, WritesUtf8ThroughThePanelReplacingAnExistingFile)
{
    // A name outside ASCII also checks that the path survives the way through the URL.
    const QString path = folder.filePath(QStringLiteral("字幕.txt"));
    {
        // The inner scope closes this file, and so flushes it, before the export begins. Its text
        // is longer than the new one, so a write that did not replace the whole file would leave a
        // visible tail.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier, longer export that the new one replaces whole");
    }
    // Set before the export begins, so the panel needs no call to choose().
    panels.answer = QUrl::fromLocalFile(path);
    ASSERT_TRUE(begin(request(
        Format::plainText, {transcriptExportTestLine("a", 0, 1, QStringLiteral("日本語"), QStringLiteral("Japanese")),
                            transcriptExportTestLine("b", 1, 2, QStringLiteral("é"), QStringLiteral("🙂"))})));
    EXPECT_EQ(panels.shown.first().save->proposedName, QStringLiteral("Quibrel.txt"));
    waitForTheEnd();
    EXPECT_EQ(outcome->failure, std::nullopt);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Spelled out as bytes so that the check does not depend on how text is decoded. It also rules
    // out a byte order mark and a newline at the end; the emoji takes four bytes.
    EXPECT_EQ(bytes, QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\nJapanese\n\n\xC3\xA9\n\xF0\x9F\x99\x82"));
    EXPECT_EQ(QString::fromUtf8(bytes), QStringLiteral("日本語\nJapanese\n\né\n🙂"));
    // The atomic write leaves no temporary beside the file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("字幕.txt")});
}

// Differs from an empty list: there is a line, so the panel is shown and a file is written, but
// its only line is a draft and leaves no text.
TEST_F(TranscriptExportPanelTest, LinesWithoutAFinalOneWriteAnEmptyFile)
{
    const QString path = folder.filePath(QStringLiteral("Quibrel.srt"));
    panels.answer = QUrl::fromLocalFile(path);
    ASSERT_TRUE(begin(request(Format::srt, {transcriptExportTestLine("a", 0, 1, "x", "y", false)})));
    waitForTheEnd();
    EXPECT_EQ(outcome->failure, std::nullopt);
    // Checked first because QFileInfo reports a size of 0 for a missing file too.
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(TranscriptExportPanelTest, FolderThatCannotBeWrittenGivesTheMessage)
{
    // Permissions do not hold back the superuser, whom the test may run as; no one creates files in /proc.
    QString readOnly = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    // Read and execute let the owner open and list the folder, but not create a file in it.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (::geteuid() == 0) {
        readOnly = QStringLiteral("/proc");
    }
    const QString path = readOnly + QStringLiteral("/Quibrel.srt");
    panels.answer = QUrl::fromLocalFile(path);
    ASSERT_TRUE(begin(request(Format::srt, {transcriptExportTestLine("a", 0, 1, "x", "y")})));
    waitForTheEnd();
    // The callback gets this fixed text for display, not the system's reason for the failure.
    EXPECT_EQ(outcome->failure, QStringLiteral("Unable to export. Choose another location and try again."));
    EXPECT_FALSE(QFile::exists(path));
    // The failed write must not leave a temporary file behind either.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("locked"))).isEmpty());
}

// A failure comes back as false from the awaited task, not as an exception.
TEST(TranscriptExportWriteTest, WriteReportsWhetherTheFileWasWritten)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.srt"));
    EXPECT_TRUE(awaitTask(TranscriptExport::write(path, QStringLiteral("1\n"))));
    // The parent folder does not exist, and write does not create it.
    EXPECT_FALSE(awaitTask(TranscriptExport::write(folder.filePath(QStringLiteral("missing/out.srt")), "1\n")));
    EXPECT_FALSE(awaitTask(TranscriptExport::write(QString(), "1\n")));
}

} // namespace
