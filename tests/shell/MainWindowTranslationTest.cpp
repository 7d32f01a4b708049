/*
 * Checks that a main window builds a translation screen only while it is showing, and a new one
 * for each translation page. The fixture signs in over fakes and shows a window; the tests then
 * change the page on the shared model and look in the window's widget tree for the result. Old
 * screens are tracked through weak pointers, and pending deletions are delivered by hand before a
 * test checks that they are gone.
 */
#include "support/AppModelFixture.h"
#include "support/FakeService.h"

#include "ShownScreen.h"

#include "shell/MainWindow.h"
#include "translation/TranslationModel.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/translation/TranslationView.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The main window over the central model of fakes, signed in: the three translation pages.
class MainWindowTranslation : public AppModelFixture
{
public:
    void SetUp() override
    {
        environment.install();
        seenGuidesWithAnAccount();
        serveSync();
        storeSession();
        start();
        // A failure here ends the setup before the window is made, and the test body is skipped.
        ASSERT_EQ(model->account()->userID(), user);
        window = std::make_unique<MainWindow>(*model, clock);
        window->show();
    }

    // The window holds on to the model and clock of the base fixture, so it goes before they do.
    void TearDown() override { window.reset(); }

    std::shared_ptr<FixedAppearanceSource> appearance = std::make_shared<FixedAppearanceSource>();
    // Members are initialised in declaration order, so the appearance source has to stay above
    // this one.
    KitEnvironment environment{appearance, clock};
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTranslation, EachTranslationPageShowsAFreshScreenOfItsFeature)
{
    model->setPage(AppModel::Page::home);
    EXPECT_EQ(shownIn<TranslationView>(*window), nullptr);

    struct Step
    {
        AppModel::Page page;
        // The start button of the feature's first mode.
        const char* start;
    };
    // Becomes null by itself when the view is destroyed. It starts null, so the first round's
    // check passes trivially; the second round checks the view of the first.
    QPointer<TranslationView> before;
    for (const Step step : {Step{AppModel::Page::translation, "translation-mode-microphone"},
                            Step{AppModel::Page::crossApp, "translation-mode-systemAudio"},
                            Step{AppModel::Page::localVideo, "translation-mode-media"}}) {
        model->setPage(step.page);
        TranslationView* view = shownIn<TranslationView>(*window);
        ASSERT_NE(view, nullptr);
        // The page of the feature offers the feature's mode.
        EXPECT_NE(view->findChild<QWidget*>(QString::fromLatin1(step.start)), nullptr) << step.start;
        EXPECT_TRUE(view->isVisible());
        QWidget* start = view->findChild<QWidget*>(QStringLiteral("translation-start-page"));
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(start->isVisible()) << "the start page shows";
        // Objects given to deleteLater wait for an event loop, which this test does not run, so
        // their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(before.isNull()) << "the page of the feature before is gone";
        before = view;
    }

    // The loop checks only the view of the round before, so the local video view is checked after
    // this last change.
    model->setPage(AppModel::Page::home);
    EXPECT_EQ(shownIn<TranslationView>(*window), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
}

// A window made before it shows, as at start-up while the stored session is read, makes no screen
// for its page until it shows.
TEST_F(MainWindowTranslation, AHiddenWindowMakesItsPagesScreenWhenItShows)
{
    model->setPage(AppModel::Page::crossApp);
    MainWindow hidden(*model, clock);
    // Searches all children, hidden ones included, so null means that no view was made at all.
    EXPECT_EQ(hidden.findChild<TranslationView*>(), nullptr);
    // A second change while hidden shows that the window takes the page current when it shows, not
    // the one it was made with.
    model->setPage(AppModel::Page::localVideo);
    EXPECT_EQ(hidden.findChild<TranslationView*>(), nullptr);

    hidden.show();
    TranslationView* shown = shownIn<TranslationView>(hidden);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->findChild<QWidget*>(QStringLiteral("translation-mode-media")), nullptr) << "the local video page";
}

} // namespace
