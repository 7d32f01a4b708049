/*
 * Exercises the two widgets that report a failed dictation: a banner laid out in a page and a
 * details sheet in its own window. They meet only in the fixture's model. A test brings about an
 * issue there, reads what the widgets show, clicks them and reads the model's flags back. The
 * banner's details click raises a flag and a window count, so the tests open the sheet themselves.
 * showBanner() or openSheet() has to run before the lookups that search that widget.
 */
#include "DictationViewFixture.h"

#include "core/InputFailure.h"
#include "support/ActionButtonLook.h"
#include "support/FakeClipboard.h"
#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "ui/dictation/InputIssueBanner.h"
#include "ui/dictation/InputIssueView.h"
#include "ui/dictation/IssueDetailsButton.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"

#include <QVBoxLayout>

namespace {

class InputIssueViewsTest : public DictationViewFixture
{
public:
    // Drops the widgets while the fixture's model, which they were built on, still exists.
    // Deleting the page deletes the banner too.
    void TearDown() override
    {
        sheet.reset();
        page.reset();
    }

    // A page with the banner at its top, as the main window holds it.
    InputIssueBanner& showBanner()
    {
        page = std::make_unique<QWidget>();
        page->resize(700, 200);
        auto* layout = new QVBoxLayout(page.get());
        // The page owns the banner as its parent; `banner` only points at it and dangles once the
        // page is gone.
        banner = new InputIssueBanner(model.get(), page.get());
        layout->addWidget(banner);
        // The stretch takes the spare height, which keeps the banner at the top and leaves bare
        // page below it for the background sample in the microphone test.
        layout->addStretch(1);
        page->show();
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return *banner;
    }

    // Builds a new sheet on each call. The previous one is destroyed when the pointer is
    // reassigned, so part pointers taken from it must not be used afterwards.
    InputIssueView& openSheet()
    {
        sheet = std::make_unique<InputIssueView>(model.get());
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return *sheet;
    }

    // The sheet's and the banner's parts, found by name.
    KitLabel* titleLabel() const { return find<KitLabel>(sheet.get(), QStringLiteral("inputIssueTitle")); }
    KitLabel* messageLabel() const { return find<KitLabel>(sheet.get(), QStringLiteral("inputIssueMessage")); }
    // Looked up afresh on each call, so the result belongs to the current sheet even after
    // openSheet() has replaced it.
    ActionButton* primaryAction() const
    {
        return find<ActionButton>(sheet.get(), QStringLiteral("inputIssuePrimaryAction"));
    }
    ActionButton* viewResultButton() const
    {
        return find<ActionButton>(sheet.get(), QStringLiteral("inputIssueViewResult"));
    }
    LinkButton* copyButton() const { return find<LinkButton>(sheet.get(), QStringLiteral("inputIssueCopyDetails")); }
    LinkButton* contactButton() const
    {
        return find<LinkButton>(sheet.get(), QStringLiteral("inputIssueContactSupport"));
    }
    SymbolButton* closeButton() const { return find<SymbolButton>(sheet.get(), QStringLiteral("inputIssueClose")); }
    IssueDetailsButton* detailsButton() const
    {
        return find<IssueDetailsButton>(banner, QStringLiteral("inputIssueDetailsButton"));
    }
    ActionButton* actionButton() const { return find<ActionButton>(banner, QStringLiteral("inputIssueAction")); }

    // The ASSERT guards the mapping from the failure's code to the storage kind. It leaves only
    // this helper: the calling test runs on after a mismatch.
    void storageFailure()
    {
        model->dictation()->fail(std::make_exception_ptr(InputFailure(QStringLiteral("INPUT_STORAGE_FULL"))));
        ASSERT_EQ(model->dictation()->inputIssue()->kind, InputIssue::Kind::storage);
    }

    void shoot(QWidget& widget, const QString& name)
    {
        screenshotsInLightAndDark(widget, *source, name, [](bool dark) { return pageBackground(dark); });
    }

    std::unique_ptr<QWidget> page;
    InputIssueBanner* banner = nullptr;
    std::unique_ptr<InputIssueView> sheet;
};

// Without an issue the banner takes no space and the sheet is empty; a published issue shows them,
// a reset removes them.
TEST_F(InputIssueViewsTest, FollowTheShownIssue)
{
    showBanner();
    EXPECT_TRUE(banner->isHidden());
    openSheet();
    // isVisibleTo() asks about the part's own state up to the sheet, whether or not the sheet is
    // on screen. The parts exist without an issue too, only hidden.
    EXPECT_FALSE(messageLabel()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(primaryAction()->isVisibleTo(sheet.get()));

    // The failure comes after both widgets are built, so this covers their updating; the next test
    // covers a banner built on an issue already there.
    failWithoutMicrophone();
    EXPECT_FALSE(banner->isHidden());
    EXPECT_TRUE(primaryAction()->isVisibleTo(sheet.get()));

    model->dictation()->resetDictation();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_FALSE(primaryAction()->isVisibleTo(sheet.get()));
}

// A microphone issue: the banner's title, "See details" and "Open settings"; its details button opens
// the sheet in the main window; the sheet adds the message, "Open settings", the copy button and the
// contact link.
TEST_F(InputIssueViewsTest, AMicrophoneIssueInBannerAndSheet)
{
    failWithoutMicrophone();
    showBanner();
    ASSERT_NE(detailsButton(), nullptr);
    EXPECT_EQ(detailsButton()->text(), QStringLiteral("Allow microphone access"));
    ASSERT_NE(actionButton(), nullptr);
    EXPECT_EQ(actionButton()->text(), QStringLiteral("Open settings"));
    EXPECT_TRUE(drawnAs(*actionButton(), ActionButtonLook::plain()));
    const QImage image = page->grab().toImage();
    // Two pixels in from the bottom right corner, (698, 198) on the 700 x 200 page, well clear of
    // the banner.
    const QColor background = image.pixelColor(page->width() - 2, page->height() - 2);
    // The geometry is relative to the page, as is the grabbed image, so the coordinates need no
    // mapping.
    const QRect box = banner->geometry();
    // The faint accent fill, away from the text, and the page in the rounded corner.
    QColor fill = Palette::accent(Appearance::light);
    // At 6.5 % the fill barely tints the page: a channel of 0 over 255 gives 0.935 x 255, about
    // 238. The tolerance of 2 below takes up rounding.
    fill.setAlphaF(0.065f);
    EXPECT_TRUE(pixelNear(image, box.center().x(), box.top() + 3, over(fill, background), 2));
    EXPECT_TRUE(pixelNear(image, box.left(), box.top(), background, 1)) << "rounded corner";
    shoot(*banner, QStringLiteral("issue-banner-microphone"));

    // Compared as a difference, since showing windows earlier may already have counted.
    const int shown = windowsShown;
    QTest::mouseClick(detailsButton(), Qt::LeftButton);
    EXPECT_EQ(windowsShown, shown + 1);
    EXPECT_TRUE(model->dictation()->showInputFailure());

    openSheet();
    EXPECT_EQ(sheet->objectName(), QStringLiteral("inputIssueDetails"));
    EXPECT_EQ(sheet->width(), 490);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(titleLabel()->text(), QStringLiteral("Allow microphone access"));
    EXPECT_EQ(messageLabel()->text(), model->dictation()->inputIssue()->message());
    EXPECT_EQ(primaryAction()->text(), QStringLiteral("Open settings"));
    EXPECT_TRUE(drawnAs(*primaryAction(), ActionButtonLook::prominent()));
    EXPECT_FALSE(viewResultButton()->isVisible());
    EXPECT_EQ(copyButton()->text(), QStringLiteral("Copy diagnostic details"));
    EXPECT_TRUE(contactButton()->isVisible());
    EXPECT_EQ(contactButton()->text(), QStringLiteral("Contact support"));
    shoot(*sheet, QStringLiteral("issue-sheet-microphone"));

    QTest::mouseClick(contactButton(), Qt::LeftButton);
    ASSERT_FALSE(openedURLs.isEmpty());
}

// Where the issue's own action is to contact support, the sheet has no contact link.
TEST_F(InputIssueViewsTest, AStorageIssueHasContactSupportAsItsActionAndNoLink)
{
    storageFailure();
    openSheet();
    EXPECT_EQ(primaryAction()->text(), QStringLiteral("Contact support"));
    EXPECT_FALSE(contactButton()->isVisible());
    EXPECT_TRUE(copyButton()->isVisible());
    shoot(*sheet, QStringLiteral("issue-sheet-storage"));
}

// One row of the table: how the dictation ended, whether its text is still held, and whether the
// button is expected.
struct ResultCase
{
    const char* name;
    bool needsPaste;
    bool lastText;
    bool offered;
};

class InputIssueViewResult : public InputIssueViewsTest, public ::testing::WithParamInterface<ResultCase>
{
};

// "View result" is offered only for a text left to paste that is still there.
TEST_P(InputIssueViewResult, IsOfferedOnlyInNeedsPasteWithALastText)
{
    // Each branch reaches its state through the model. For "failedWithText" an earlier dictation
    // leaves its text, then the storage failure follows, so a text exists but the issue is not
    // about pasting it.
    if (GetParam().needsPaste) {
        dictate(QStringLiteral("Paste me by hand."), false);
        if (!GetParam().lastText) {
            model->dictation()->clearLastResult();
        }
    } else {
        if (GetParam().lastText) {
            dictate(QStringLiteral("An earlier text."));
        }
        storageFailure();
    }
    // Checks the setup first: had the failure dropped the earlier text, "failedWithText" would
    // pass for the wrong reason.
    ASSERT_EQ(model->dictation()->lastText().isEmpty(), !GetParam().lastText);
    openSheet();
    EXPECT_EQ(viewResultButton()->isVisible(), GetParam().offered);
    if (GetParam().offered) {
        EXPECT_EQ(primaryAction()->text(), QStringLiteral("Copy text"));
        shoot(*sheet, QStringLiteral("issue-sheet-needs-paste"));
    }
}

// All four combinations of the two conditions; only both together offer the button. The names
// become test name suffixes, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, InputIssueViewResult,
                         ::testing::Values(ResultCase{"needsPasteWithText", true, true, true},
                                           ResultCase{"needsPasteWithoutText", true, false, false},
                                           ResultCase{"failedWithText", false, true, false},
                                           ResultCase{"failedWithoutText", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// "View result" closes the details and opens the last result in one step.
TEST_F(InputIssueViewsTest, ViewResultSwapsTheDetailsForTheLastResult)
{
    dictate(QStringLiteral("Paste me by hand."), false);
    // Raised by hand, as the banner's click would do, so that the click below has a flag to clear.
    model->dictation()->setShowInputFailure(true);
    openSheet();
    QTest::mouseClick(viewResultButton(), Qt::LeftButton);
    EXPECT_FALSE(model->dictation()->showInputFailure());
    EXPECT_TRUE(model->dictation()->showLastResult());
}

// Copying the details says so until the sheet is opened again; copying again keeps it so.
TEST_F(InputIssueViewsTest, CopyingTheDetailsSaysSoUntilReopened)
{
    failWithoutMicrophone();
    openSheet();
    QTest::mouseClick(copyButton(), Qt::LeftButton);
    EXPECT_EQ(copyButton()->text(), QStringLiteral("Details copied"));
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(clipboard->text().has_value());
    EXPECT_TRUE(clipboard->text()->contains(QStringLiteral("Input issue: microphonePermission")));
    QTest::mouseClick(copyButton(), Qt::LeftButton);
    EXPECT_EQ(copyButton()->text(), QStringLiteral("Details copied"));

    sheet->close();
    openSheet();
    EXPECT_EQ(copyButton()->text(), QStringLiteral("Copy diagnostic details"));
}

// However the sheet goes away (its close button, Escape, the window's close), the model hears it.
TEST_F(InputIssueViewsTest, ClosingTheSheetClearsTheFlag)
{
    failWithoutMicrophone();
    for (const auto& close : std::vector<std::function<void(InputIssueView&)>>{
             [](InputIssueView& view) {
                 QTest::mouseClick(find<SymbolButton>(&view, QStringLiteral("inputIssueClose")), Qt::LeftButton);
             },
             [](InputIssueView& view) { QTest::keyClick(&view, Qt::Key_Escape); },
             [](InputIssueView& view) { view.close(); },
         }) {
        // Raised again on every pass: the previous close cleared it, and the check below would
        // otherwise hold without this close doing anything.
        model->dictation()->setShowInputFailure(true);
        openSheet();
        close(*sheet);
        EXPECT_FALSE(model->dictation()->showInputFailure());
        // The sheet must survive its own closing, as `sheet` still owns it and the lookup after
        // the loop searches it.
        EXPECT_FALSE(sheet->isVisible());
    }
    EXPECT_EQ(closeButton()->accessibleName(), QStringLiteral("Close"));
}

} // namespace
