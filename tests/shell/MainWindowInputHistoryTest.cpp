/*
 * Checks that the main window's input history page belongs to whoever is signed in. SetUp stores a
 * session, starts the model and gives the window a factory for history clients, which records the
 * user id of each client it makes. The tests then change the page or the account and compare three
 * things: the page on screen, the history requests the fake service received, and the recorded
 * ids. Pages are deleted later than they are hidden, so one test delivers the pending deletions
 * itself.
 */
#include "support/AppModelFixture.h"
#include "support/FakeService.h"
#include "support/TestTokens.h"

#include "ShownScreen.h"

#include "dictation/InputHistoryModel.h"
#include "dictation/SidebarPages.h"
#include "service/InputAPI.h"
#include "service/InputAuthentication.h"
#include "shell/MainWindow.h"
#include "store/InputCredentialStore.h"
#include "ui/dictation/InputHistoryView.h"
#include "ui/kit/KitEnvironment.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The main window over the central model of fakes, signed in, with the input history page's
// services made as the composition root makes them.
class MainWindowInputHistory : public AppModelFixture
{
public:
    void SetUp() override
    {
        environment.install();
        seenGuidesWithAnAccount();
        serveSync();
        service.on("GET", QStringLiteral("/v1/input-history"),
                   FakeService::Reply::json(R"({"data":{"items":[],"has_more":false,"clear_token":"t"}})"));
        // The session has to be stored before the model starts, or the user check below would find
        // nobody signed in.
        storeSession();
        start();
        ASSERT_EQ(model->account()->userID(), user);
        window = std::make_unique<MainWindow>(*model, clock);
        const ServiceContext serviceContext = context();
        const InputAPI::Services session{std::make_shared<InputAuthentication>(context(), credentialStore),
                                         credentialStore};
        // The factory runs after SetUp has returned, so it captures its locals by value. The id
        // list is a shared pointer, so the tests read the same list the factory appends to.
        window->setInputHistoryServices({
            .makeAPI =
                [serviceContext, session, made = apisMadeFor](QUuid id) {
                    made->append(id);
                    return InputAPI(id, serviceContext, session);
                },
            .credentialStore = credentialStore,
            .clipboard = clipboard,
        });
        window->show();
    }

    void TearDown() override { window.reset(); }

    // The count is cumulative over a test: a second page's single load brings it from 1 to 2.
    qsizetype historyRequests() const
    {
        qsizetype count = 0;
        for (const FakeService::Request& request : service.requests()) {
            count += request.path == u"/v1/input-history" ? 1 : 0;
        }
        return count;
    }

    // The input history page on screen.
    InputHistoryView* historyPage() const
    {
        return shownIn<InputHistoryView>(*window, QStringLiteral("inputHistoryView"));
    }

    std::shared_ptr<FixedAppearanceSource> appearance = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{appearance, clock};
    std::unique_ptr<MainWindow> window;
    // The users the shown pages made their service clients for, in order.
    std::shared_ptr<QList<QUuid>> apisMadeFor = std::make_shared<QList<QUuid>>();
};

TEST_F(MainWindowInputHistory, ShowsTheSignedInUsersPageForInputHistoryOnly)
{
    model->setPage(AppModel::Page::home);
    EXPECT_EQ(window->findChild<InputHistoryView*>(), nullptr);

    model->setPage(AppModel::Page::inputHistory);
    InputHistoryView* page = historyPage();
    ASSERT_NE(page, nullptr);
    // The page sits under the way back to the keyboard translation page.
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("keyboard-tool-back"))->isVisible());
    EXPECT_EQ(InputHistoryView::title(), SidebarPages::title(AppModel::Page::inputHistory));
    // It loads the signed-in user's history, and shows it (empty) when the load has ended.
    ASSERT_TRUE(serveUntil([&] {
        const auto* empty = page->findChild<QWidget*>(QStringLiteral("inputHistoryEmpty"));
        return historyRequests() == 1 && empty && empty->isVisibleTo(page);
    }));
    // An empty list would pass the next check as 0 == 0, so it is ruled out first. With two
    // clients for this user and one for another, that check compares 2 with 3 and fails.
    EXPECT_FALSE(apisMadeFor->isEmpty());
    EXPECT_EQ(apisMadeFor->count(user), apisMadeFor->size());

    model->setPage(AppModel::Page::home);
    EXPECT_EQ(historyPage(), nullptr);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("keyboard-tool-back"))->isVisible());
}

TEST_F(MainWindowInputHistory, AnotherUserGetsANewPageAndNobodySignedInNone)
{
    model->setPage(AppModel::Page::inputHistory);
    // A QPointer turns null when its widget is deleted, which lets the test tell a deleted page
    // from a hidden one.
    const QPointer<InputHistoryView> first = historyPage();
    ASSERT_NE(first, nullptr);

    ASSERT_TRUE(serveUntil([&] { return historyRequests() == 1; }));

    // The other user signs in: the stored session is theirs, and so is the new page's history.
    const QUuid other = QUuid::createUuid();
    const double now = double(clock->now().toSecsSinceEpoch());
    credentialStore->save(InputCredentials(unsignedJwt({{QStringLiteral("sub"), other.toString(QUuid::WithoutBraces)}}),
                                           QStringLiteral("refresh-token"), now + 3600, now + 86400, other));
    // Forgets the first user's clients, so that the check at the end covers only those made from
    // the switch on.
    apisMadeFor->clear();
    awaitTask(model->account()->openUserStore(other));
    ASSERT_EQ(model->account()->userID(), other);
    // Objects passed to deleteLater go only when this event is delivered, so it is sent here
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(historyPage(), nullptr);
    ASSERT_TRUE(serveUntil([&] { return historyRequests() == 2; }));
    EXPECT_FALSE(apisMadeFor->isEmpty());
    EXPECT_EQ(apisMadeFor->count(other), apisMadeFor->size());

    // The test requests no page change here: ending the account must by itself take the page off
    // the screen.
    model->account()->resetAccount();
    EXPECT_EQ(historyPage(), nullptr);
}

} // namespace
