// The media setup as a real widget: the file card (orange film tile, the name as plain text in at
// most two lines cut in the middle, Choose file), the languages bound to the model, the message,
// Start's enabling and the way back, with screenshots in both schemes.
#include "ui/translation/MediaSetupView.h"

#include "TranslationViewFixture.h"
#include "support/ActionButtonLook.h"
#include "support/PixelProbe.h"
#include "support/SwitchedStartPermission.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/FeatureIcon.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LanguageList.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/TranslationLanguageButton.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the setup page over the fixture's model and checks both directions: what the model holds
// shows up in the page, and what the user does there reaches the model. Tests that need a file
// call choose before make, so the page is built on a model that already has one. Lookups go
// through part by object name, and a null result stands for a part that is not shown. The breaking
// of long names is also checked apart from any page, as a static function fed with font metrics
// and a width.
class MediaSetupViewTest : public TranslationViewFixture
{
protected:
    ~MediaSetupViewTest() override
    {
        // Reset here rather than left to the member's own destruction, which would come only after
        // this body. Events queued by the view's teardown are then delivered while the fixture's
        // model still exists.
        view.reset();
        QCoreApplication::processEvents();
    }

    // Each call replaces the previous view, so the returned reference holds until the next call or
    // the end of the test. The events are processed before returning so that the layout has run
    // and sizes and positions can be read.
    MediaSetupView& make(int width = 760, int height = 640)
    {
        view = std::make_unique<MediaSetupView>(model.get());
        view->resize(width, height);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }

    // Opens the media mode and chooses the file `name`, as the file panel would.
    void choose(const QString& name)
    {
        model->begin(TranslationMode::media);
        const QString path = files.filePath(name);
        QFile file(path);
        // Opening for writing is enough to create the file; it stays empty, as only its name and
        // its existence matter to these tests.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.close();
        TranslationSessionHost(model.get()).acceptMediaFile(QUrl::fromLocalFile(path));
        // A failed ASSERT in this helper returns from the helper only, and the calling test goes
        // on. The check pins what the tests count on: the setup is presented once a file is
        // accepted.
        ASSERT_TRUE(model->mediaSetupPresented());
    }

    // Searches below the current view, so make must have run first. Without a type argument the
    // result is a plain QWidget, enough for clicks, sizes and null checks.
    template <typename T = QWidget>
    T* part(const char* name)
    {
        return shown<T>(*view, QString::fromLatin1(name));
    }

    std::unique_ptr<MediaSetupView> view;
};

TEST_F(MediaSetupViewTest, WithoutAFileTheCardIsEmptyAndStartIsDisabled)
{
    MediaSetupView& setup = make();
    EXPECT_EQ(setup.objectName(), QStringLiteral("media-setup"));
    auto* tile = part<FeatureIcon>("media-setup-tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->symbol(), QStringLiteral("film.fill"));
    // The colour probe below rests on this size: its point (4, 24) lies halfway down the 48-pixel
    // tile, close to the left edge.
    EXPECT_EQ(tile->size(), QSize(48, 48));
    EXPECT_EQ(part<QLabel>("media-setup-file-name")->text(), QString());
    // This local hides the fixture's choose helper for the rest of the test, which opens no file.
    auto* choose = part<ActionButton>("media-setup-choose-file");
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->text(), QStringLiteral("Choose file"));
    EXPECT_TRUE(drawnAs(*choose, ActionButtonLook::accentLabelled()));
    auto* start = part<ActionButton>("media-setup-start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("Start translation"));
    EXPECT_TRUE(drawnAs(*start, ActionButtonLook::prominent(QStringLiteral("play.fill"))));
    EXPECT_GE(start->width(), 180);
    EXPECT_GE(start->height(), 32);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(part("media-setup-message-row"), nullptr);

    const LightAndDark shots = screenshotsInLightAndDark(setup, *source, QStringLiteral("media-setup-empty"),
                                                         [](bool dark) { return pageBackground(dark); });
    // The tile in the standard orange of each appearance, left of its symbol, and the card's surface
    // inside its rounded corner.
    const QPoint probe = tile->mapTo(&setup, QPoint(4, 24));
    EXPECT_TRUE(pixelNear(shots.light, probe.x(), probe.y(), QColor(0xFF, 0x95, 0x00)));
    EXPECT_TRUE(pixelNear(shots.dark, probe.x(), probe.y(), QColor(0xFF, 0x9F, 0x0A)));
    QWidget* card = part("media-setup-file");
    ASSERT_NE(card, nullptr);
    const QPoint inside = card->mapTo(&setup, QPoint(12, 12));
    // One pixel in from the card's corner the rounding has already cut the surface away, so the
    // page's background is expected here, while (12, 12) lies on the card itself.
    const QPoint corner = card->mapTo(&setup, QPoint(1, 1));
    EXPECT_TRUE(pixelNear(shots.light, inside.x(), inside.y(), Palette::surface(Appearance::light)));
    EXPECT_TRUE(pixelNear(shots.dark, inside.x(), inside.y(), Palette::surface(Appearance::dark)));
    EXPECT_TRUE(pixelNear(shots.light, corner.x(), corner.y(), pageBackground(false)));
    EXPECT_LE(part("media-setup-column")->width(), MediaSetupView::columnWidth);
}

TEST_F(MediaSetupViewTest, AFileNameIsShownAsPlainText)
{
    // A slash cannot stand in a file name, so the closing tag's one becomes an underscore. The
    // other tags stay intact, enough for a label that guesses its format to take the name for rich
    // text.
    choose(QStringLiteral("<b>x<br>y</b>.mp4").replace(QLatin1Char('/'), QLatin1Char('_')));
    make();
    auto* name = part<QLabel>("media-setup-file-name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("<b>x<br>y<_b>.mp4"));
    // Checked apart from the text, because text() returns the same string whichever format the
    // label draws it in.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_TRUE(part<ActionButton>("media-setup-start")->isEnabled());
}

TEST_F(MediaSetupViewTest, ALongNameKeepsItsStartAndExtensionOnTwoLines)
{
    // The prefix has 19 characters, the filling 240 and the ending 4, so 263 in all. Cutting at
    // 246 drops the ending and some of the filling, and the extension brings the name to 250,
    // below the 255 bytes that common Linux file systems allow.
    const QString stem =
        QStringLiteral("Quarterly planning ") + QString(240, QLatin1Char('x')) + QStringLiteral(" end");
    const QString longName = stem.left(246) + QStringLiteral(".mp4");
    ASSERT_EQ(longName.size(), 250);
    choose(longName);
    MediaSetupView& setup = make();
    auto* name = part<QLabel>("media-setup-file-name");
    const QStringList lines = name->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Quarterly planning")));
    // The ellipsis opens the second line, so the first line is an unbroken start of the name and
    // the cut falls between the two.
    EXPECT_TRUE(lines[1].startsWith(QChar(0x2026)));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(".mp4")));
    for (const QString& line : lines) {
        EXPECT_LE(name->fontMetrics().horizontalAdvance(line), name->width());
    }
    // The label's text has lost its middle, so the tooltip is where the whole name can still be
    // read.
    EXPECT_EQ(name->toolTip(), longName);
    screenshotsInLightAndDark(setup, *source, QStringLiteral("media-setup-long-name"),
                              [](bool dark) { return pageBackground(dark); });

    // Narrower, still two lines that fit.
    setup.resize(420, setup.height());
    // The resize reaches the label through the layout, so the events have to run before the text
    // is read again. The label is the same object as before, only broken anew.
    QCoreApplication::processEvents();
    const QStringList narrow = name->text().split(QLatin1Char('\n'));
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_TRUE(narrow[1].endsWith(QStringLiteral(".mp4")));
    EXPECT_LE(name->fontMetrics().horizontalAdvance(narrow[0]), name->width());
}

// One name, the room it gets and the lines expected from it. The name field becomes the test's
// name, so it has to be unique and made of letters and digits.
struct LinesCase
{
    const char* name;
    QString file;
    // Counted in characters; the test multiplies it by the width of one character to get pixels.
    int width;
    QStringList lines;
};

class MediaSetupFileNameLines : public testing::TestWithParam<LinesCase>
{
};

TEST_P(MediaSetupFileNameLines, BreakOnlyWhenNeededAndCutTheMiddle)
{
    // A fixed-pitch stand-in: every character as wide as the next.
    QFont font(QStringLiteral("monospace"));
    font.setPixelSize(10);
    const QFontMetrics metrics(font);
    const int character = metrics.horizontalAdvance(QLatin1Char('a'));
    // Guards the premise of every case: if the font found were not fixed-pitch, a width given in
    // characters would mean nothing, so the test stops here.
    ASSERT_EQ(metrics.horizontalAdvance(QStringLiteral("aaaa")), 4 * character);
    const QString shown = MediaSetupView::fileNameLines(GetParam().file, metrics, GetParam().width * character);
    // Splitting an empty string gives a list with one empty string, which is why the Empty case
    // expects one blank line and not an empty list.
    EXPECT_EQ(shown.split(QLatin1Char('\n')), GetParam().lines);
}

// With room for 8, the 12 characters of TwoLines fill one line and leave ".mp4" for the next. The
// 20 of CutInTheMiddle exceed two lines, so the second is the ellipsis plus the last 7 characters,
// again 8 wide. Exactly shows that a name as wide as its room is not broken.
INSTANTIATE_TEST_SUITE_P(Names, MediaSetupFileNameLines,
                         testing::Values(LinesCase{"Fits", QStringLiteral("a.mp4"), 8, {"a.mp4"}},
                                         LinesCase{"Exactly", QStringLiteral("abc.mp4"), 7, {"abc.mp4"}},
                                         LinesCase{"TwoLines", QStringLiteral("abcdefgh.mp4"), 8, {"abcdefgh", ".mp4"}},
                                         LinesCase{"CutInTheMiddle",
                                                   QStringLiteral("abcdefghijklmnop.mp4"),
                                                   8,
                                                   {"abcdefgh", QStringLiteral("\u2026nop.mp4")}},
                                         LinesCase{"Empty", QString(), 8, {""}},
                                         // A letter and its combining accent stay together.
                                         LinesCase{"Graphemes",
                                                   QStringLiteral("abcdefghe\u0301ijklmnop.mp4"),
                                                   8,
                                                   {"abcdefgh", QStringLiteral("\u2026nop.mp4")}}),
                         [](const testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

TEST_F(MediaSetupViewTest, LanguagesAreTheModels)
{
    choose(QStringLiteral("talk.mp4"));
    make();
    auto* from = part<TranslationLanguageButton>("media-setup-source");
    auto* to = part<TranslationLanguageButton>("media-setup-target");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // What a screen reader hears: the title and the language, as a button given them reads.
    const auto heard = [](const char* title, const QString& code) {
        // The expected text comes from a button built on the spot, so the test does not depend on
        // how a language's name is spelled out.
        return TranslationLanguageButton(QString::fromLatin1(title), code).accessibleName();
    };
    EXPECT_TRUE(from->accessibleName().startsWith(QStringLiteral("From: ")));
    EXPECT_TRUE(to->accessibleName().startsWith(QStringLiteral("To: ")));
    EXPECT_EQ(from->accessibleName(), heard("From", model->source()));
    EXPECT_EQ(to->accessibleName(), heard("To", model->target()));
    // Emitting the signal stands in for a pick in the language list. The next check runs without
    // an event loop turn, so the model has to be updated within the emit.
    emit from->selectionChanged(QStringLiteral("fr"));
    EXPECT_EQ(model->source(), QStringLiteral("fr"));
    model->setTarget(QStringLiteral("ko"));
    EXPECT_EQ(to->accessibleName(), heard("To", QStringLiteral("ko")));
    // Without this the previous check would also pass if the accessible name ignored the language.
    EXPECT_NE(to->accessibleName(), heard("To", QStringLiteral("fr")));
}

TEST_F(MediaSetupViewTest, EqualLanguagesKeepThePageWithTheMessage)
{
    choose(QStringLiteral("talk.mp4"));
    model->setSource(QStringLiteral("de"));
    model->setTarget(QStringLiteral("de"));
    MediaSetupView& setup = make();
    QTest::mouseClick(part("media-setup-start"), Qt::LeftButton);
    // The click was refused: equal languages leave the setup presented, and the reason appears in
    // the message.
    EXPECT_TRUE(model->mediaSetupPresented());
    auto* message = part<KitLabel>("media-setup-message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Choose two different languages."));
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_NE(part("media-setup-message-symbol"), nullptr);
    screenshotsInLightAndDark(setup, *source, QStringLiteral("media-setup-message"),
                              [](bool dark) { return pageBackground(dark); });

    // The message goes with the model's.
    model->setTarget(QStringLiteral("en"));
    // German to English is a valid pair, so this start goes through and the setup ends. The row is
    // looked for only after the click, so the test does not tell whether the new target alone
    // would already remove it.
    QTest::mouseClick(part("media-setup-start"), Qt::LeftButton);
    EXPECT_FALSE(model->mediaSetupPresented());
    EXPECT_EQ(part("media-setup-message-row"), nullptr);
}

TEST_F(MediaSetupViewTest, ChooseFileAsksTheModelForAnotherFile)
{
    choose(QStringLiteral("talk.mp4"));
    make();
    // Counted after choose, so a request made while the media mode was opening does not enter the
    // comparison.
    const int before = flow->fileRequests;
    QTest::mouseClick(part("media-setup-choose-file"), Qt::LeftButton);
    EXPECT_EQ(flow->fileRequests, before + 1);
}

TEST_F(MediaSetupViewTest, StartFollowsTheStartPermissionOnEveryModelChange)
{
    choose(QStringLiteral("talk.mp4"));
    SwitchedStartPermission permission;
    permission.allowed = false;
    model->setStartPermission(&permission);
    make();
    auto* start = part<ActionButton>("media-setup-start");
    EXPECT_FALSE(start->isEnabled());
    permission.allowed = true;
    // Flipping the flag does not notify the model; this call has it ask the permission again, and
    // the button follows.
    model->reconsiderStart();
    EXPECT_TRUE(start->isEnabled());
    // The permission lives on this test's stack and is destroyed before the fixture's model, so
    // the model must let go of its pointer first. The test body uses EXPECT throughout, so a
    // failed check still reaches this line.
    model->setStartPermission(nullptr);
}

} // namespace
