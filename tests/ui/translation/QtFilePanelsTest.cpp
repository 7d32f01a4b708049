/*
 * Drives the save and open dialogs as a user would: start a request, wait for the dialog, type or
 * press a key, then wait for the answer. The requests return before the user has answered, so each
 * result arrives through a callback, and the tests poll for it while events are processed. A
 * dialog is found by its object name among the application's top-level widgets. Temporary folders
 * keep the written and chosen files apart from the user's own.
 */
#include "ui/translation/QtFilePanels.h"

#include "support/WidgetScreenshot.h"
#include "translation/TranscriptExport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Processes events for up to five seconds until a visible file dialog of this name turns up, and
// gives null if none does. Visibility is checked because a closed dialog may still exist; should
// several match, the last one in the list is taken.
QFileDialog* shownPanel(const QString& objectName)
{
    QFileDialog* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (dialog != nullptr && dialog->objectName() == objectName && dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        },
        5000);
    return shown ? found : nullptr;
}

// Looks for the object name that Qt's own widget dialog gives its name field. A native system
// dialog has no such child, and the result is then null.
QLineEdit* nameField(QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

struct Answer
{
    // Kept apart from chosen, because a cancelled panel answers too, with no URL; an empty chosen
    // alone could also mean that no answer has come yet.
    bool answered = false;
    std::optional<QUrl> chosen;
};

// The callback holds a share of the answer, so it can still write to it after a failed assertion
// has ended the test.
FilePanels::Completion recordInto(const std::shared_ptr<Answer>& answer)
{
    return [answer](std::optional<QUrl> chosen) {
        answer->answered = true;
        answer->chosen = std::move(chosen);
    };
}

TEST(QtFilePanelsTest, ExportProposesTheNameAndWritesTheChosenFile)
{
    QTemporaryDir folder;
    QtFilePanels panels;
    TranscriptExport::Request request;
    request.format = TranscriptExport::Format::srt;
    // Start and end are in milliseconds: 1000 and 2500 come out as 00:00:01,000 and 00:00:02,500
    // in the written file.
    request.lines = {
        TranslationLine{"a", 1000, 2500, QStringLiteral("Guten Tag"), QStringLiteral("Good day"), "de", true}};
    bool finished = false;
    std::optional<QString> failure;
    ASSERT_TRUE(TranscriptExport::begin(panels, request, [&](std::optional<QString> message) {
        finished = true;
        failure = std::move(message);
    }));

    QFileDialog* dialog = shownPanel(QStringLiteral("savePanel"));
    ASSERT_NE(dialog, nullptr);
    QLineEdit* name = nameField(*dialog);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Quibrel.srt"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.srt")});
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // begin has already returned true, but the export finishes only once the dialog is answered.
    EXPECT_FALSE(finished);

    // Has to come before Return, since the bare file name is resolved against the dialog's
    // directory.
    dialog->setDirectory(folder.path());
    dialog->resize(720, 460);
    takeScreenshot(*dialog, QStringLiteral("export-save-panel"), Qt::white);
    QTest::keyClick(name, Qt::Key_Return);

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
    EXPECT_EQ(failure, std::nullopt);
    QFile written(folder.filePath(QStringLiteral("Quibrel.srt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("1\n00:00:01,000 --> 00:00:02,500\nGuten Tag\nGood day\n"));
}

TEST(QtFilePanelsTest, SaveGivesATypedNameTheProposedExtension)
{
    QTemporaryDir folder;
    QtFilePanels panels;
    auto answer = std::make_shared<Answer>();
    panels.save({QStringLiteral("Quibrel.txt"), QStringLiteral("*.txt")}, recordInto(answer));
    QFileDialog* dialog = shownPanel(QStringLiteral("savePanel"));
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder.path());
    QLineEdit* name = nameField(*dialog);
    ASSERT_NE(name, nullptr);
    // The typed name carries no extension, so the .txt in the result must have been added: notes
    // becomes notes.txt.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("notes"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->answered; }, 5000));
    EXPECT_EQ(answer->chosen, QUrl::fromLocalFile(folder.filePath(QStringLiteral("notes.txt"))));
}

TEST(QtFilePanelsTest, CancelledPanelsAnswerNone)
{
    QtFilePanels panels;
    // One panels object serves both requests in turn. Each round gets a fresh answer, so that the
    // first cancellation cannot pass for the second.
    for (const bool save : {true, false}) {
        auto answer = std::make_shared<Answer>();
        if (save) {
            panels.save({QStringLiteral("Quibrel.srt"), QStringLiteral("*.srt")}, recordInto(answer));
        } else {
            panels.open({}, recordInto(answer));
        }
        QFileDialog* dialog = shownPanel(save ? QStringLiteral("savePanel") : QStringLiteral("openPanel"));
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer->answered; }, 5000));
        EXPECT_EQ(answer->chosen, std::nullopt);
    }
}

TEST(QtFilePanelsTest, OpenChoosesAnExistingFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("talk.mp4"));
    QFile file(path);
    // The dialog takes only existing files, so there must be one before its name is typed; an
    // empty one is enough.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QtFilePanels panels;
    auto answer = std::make_shared<Answer>();
    panels.open({{QStringLiteral("Media (*.mp4)"), QStringLiteral("Any file (*)")}}, recordInto(answer));
    QFileDialog* dialog = shownPanel(QStringLiteral("openPanel"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->setDirectory(folder.path());
    QLineEdit* name = nameField(*dialog);
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("talk.mp4"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->answered; }, 5000));
    EXPECT_EQ(answer->chosen, QUrl::fromLocalFile(path));
}

} // namespace
