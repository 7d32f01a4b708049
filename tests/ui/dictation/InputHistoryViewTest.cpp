/*
 * Drives the input history page with clicks and keys against a scripted service, then checks the
 * listed entries, the requests sent and the status message. A test scripts its replies first,
 * since open() loads the first page at once and waits for that load. It then acts on widgets and
 * pumps the event loop with serveUntil until the request count and the model's state show that the
 * work has ended. The fixture holds the model only weakly, so a use count of one means that no
 * task of the page is still running.
 */
#include "support/FakeClipboard.h"
#include "support/FakeKeychain.h"
#include "support/FakeService.h"
#include "support/FindWidget.h"
#include "support/InputSessionStand.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/WidgetScreenshot.h"

#include "core/InputCredentials.h"
#include "core/InputFailure.h"
#include "core/LocalDateText.h"
#include "core/UuidText.h"
#include "service/HttpTransport.h"
#include "service/InputAPI.h"
#include "service/InputAuthentication.h"
#include "store/InputCredentialStore.h"
#include "ui/dictation/InputHistoryCard.h"
#include "ui/dictation/InputHistoryCopyButton.h"
#include "ui/dictation/InputHistoryRow.h"
#include "ui/dictation/InputHistoryView.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Also the stem of a single entry's address: the tests append a slash and the formatted id for the
// detail and the deletion.
const QString historyPath = QStringLiteral("/v1/input-history");
const QString clearPath = QStringLiteral("/v1/input-history/clear");

// One entry of a page as the service writes it.
struct Entry
{
    // The default keeps entries distinct when a test gives no id. The struct stays an aggregate,
    // so Entry{id, time, preview} works, and the order of the fields matters.
    QUuid id = QUuid::createUuid();
    QString createdAt;
    QString preview;

    // The time goes out as the text it was given, so an entry can carry a fraction, an offset or
    // no zone at all. The id is formatted as in the row names and request paths, which lets tests
    // find one from the other.
    QJsonObject json() const
    {
        return {{QStringLiteral("id"), UuidText::format(id)},
                {QStringLiteral("created_at"), createdAt},
                {QStringLiteral("preview"), preview}};
    }
};

// Puts the payload under "data", where a null payload is kept as {"data":null}. A delay holds the
// answer back so that a test can act while the request is under way.
FakeService::Reply envelope(const QJsonValue& data, std::chrono::milliseconds delay = 0ms)
{
    QJsonObject body{{QStringLiteral("data"), data}};
    FakeService::Reply reply = FakeService::Reply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
    reply.delay = delay;
    return reply;
}

// An absent cursor leaves the next_cursor key out instead of writing null. It is independent of
// hasMore, so a page can announce more entries without saying where they start.
FakeService::Reply page(const QList<Entry>& entries, bool hasMore, std::optional<QString> cursor = std::nullopt,
                        const QString& clearToken = QStringLiteral("token-1"), std::chrono::milliseconds delay = 0ms)
{
    QJsonArray items;
    for (const Entry& entry : entries) {
        items.append(entry.json());
    }
    QJsonObject data{{QStringLiteral("items"), items},
                     {QStringLiteral("has_more"), hasMore},
                     {QStringLiteral("clear_token"), clearToken}};
    if (cursor) {
        data.insert(QStringLiteral("next_cursor"), *cursor);
    }
    return envelope(data, delay);
}

// The preview goes into the transcript and the full text into its own field. Copy tests expect the
// full text, so a copy that took the transcript would be noticed.
FakeService::Reply detail(const Entry& entry, const QString& text, std::chrono::milliseconds delay = 0ms)
{
    return envelope(QJsonObject{{QStringLiteral("id"), UuidText::format(entry.id)},
                                {QStringLiteral("transcript"), entry.preview},
                                {QStringLiteral("text"), text},
                                {QStringLiteral("custom_prompt"), QString()}},
                    delay);
}

// The answer to one clear batch: true makes the page send another batch, false ends the run.
FakeService::Reply cleared(bool hasMore)
{
    return envelope(QJsonObject{{QStringLiteral("has_more"), hasMore}});
}

// Taken from the same mapping the page uses, so these comparisons follow a change of wording. One
// test also spells the sentence out.
QString interrupted()
{
    return InputFailure(QStringLiteral("INPUT_ACCOUNT_CHANGED")).userMessage();
}

const QString rowPrefix = QStringLiteral("input.history.row.");

// The entry's id a row is named by.
QString idOf(const InputHistoryRow* row)
{
    // A name without the prefix gives a null string rather than a wrong tail of the name, so a
    // lookup by it matches no entry.
    return row->objectName().startsWith(rowPrefix) ? row->objectName().mid(rowPrefix.size()) : QString();
}

// A row's controls, found by the names the row gives them (the copy button and the trash by the
// entry's id); none until the row is built.
InputHistoryCopyButton* copyButton(const InputHistoryRow* row)
{
    // This lookup is the free find template. Inside the fixture the member of the same name would
    // hide it, which is why these helpers stand outside the class.
    return find<InputHistoryCopyButton>(row, QStringLiteral("input.history.copy.") + idOf(row));
}
SymbolButton* deleteButton(const InputHistoryRow* row)
{
    return find<SymbolButton>(row, QStringLiteral("input.history.delete.") + idOf(row));
}
KitLabel* timeLabel(const InputHistoryRow* row)
{
    return find<KitLabel>(row, QStringLiteral("inputHistoryTime"));
}

// The page of one user over the real pipeline: the service on FakeService, the session in an
// in-memory keyring, the test's own clipboard and the kit on a virtual clock.
class InputHistoryViewTest : public KitFixture, public InputSessionStand
{
protected:
    // KitFixture is the first base, so its clock already exists when the second base is given it.
    InputHistoryViewTest() : InputSessionStand(KitFixture::clock) {}

    // The kit's clock and the session's are the same one.
    using KitFixture::clock;

    // The session has to be stored before open() sends the first request for this user.
    void SetUp() override { signIn(user); }
    // Resetting is harmless when a test has already closed the page or never opened it.
    void TearDown() override { view.reset(); }

    InputHistoryView::Services services()
    {
        // The context and the session services are copied into the factory below, so it stays
        // usable after this call returns.
        const ServiceContext serviceContext = context();
        const InputAPI::Services session{authentication, store};
        return {
            .makeAPI = [serviceContext, session](QUuid id) { return InputAPI(id, serviceContext, session); },
            .credentialStore = store,
            .clipboard = clipboard,
        };
    }

    // Stores a session of `who`, fresh for an hour of virtual time.
    void signIn(const QUuid& who)
    {
        // Times are in seconds of the virtual clock, 3600 for an hour and 86400 for a day ahead,
        // so the running time of a test does not age the session.
        const double now = double(clock->now().toSecsSinceEpoch());
        // The token's subject is the same user as the one stored beside it. Calling this again
        // with another id replaces the session, which is how tests change the account during a
        // request.
        const QString token = unsignedJwt({{QStringLiteral("sub"), who.toString(QUuid::WithoutBraces)}});
        store->save(InputCredentials(token, QStringLiteral("refresh-") + who.toString(), now + 3600, now + 86400, who));
    }

    // Runs the event loop in slices of up to 5 ms until the condition holds, and gives false on
    // timeout. The condition is tested before any event is processed, so one that is already true
    // returns at once: after a click, wait for something the click must change, such as the
    // request count. The timeout runs on real time, not on the virtual clock.
    static bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done()) {
            if (elapsed.hasExpired(timeout.count())) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // The page's model, which the page holds while it is open.
    InputHistoryModel& state() const { return *history.lock(); }
    // The model's entry a row shows, found by the id the row is named by.
    const InputHistoryItem& itemOf(const InputHistoryRow* row) const
    {
        // Ids are compared in their formatted form, the one used in row names. A miss is recorded
        // as a failure naming the row, and the first item stands in so that a reference can still
        // be returned.
        const QList<InputHistoryItem>& items = state().items();
        const auto found = std::ranges::find_if(
            items, [row](const InputHistoryItem& item) { return UuidText::format(item.id) == idOf(row); });
        EXPECT_NE(found, items.cend()) << row->objectName().toStdString();
        return found != items.cend() ? *found : items.first();
    }
    // Also true before a task has started, so waits pair it with a request count or a message.
    bool idle() const { return !state().isBusy(); }

    // Opens the page, which loads the first page; waits until the load has ended.
    void open()
    {
        // The model is moved into the page so that no strong reference stays behind here. The
        // waits for a use count of one depend on that.
        auto model = std::make_shared<InputHistoryModel>(user, services());
        history = model;
        view = std::make_unique<InputHistoryView>(std::move(model));
        view->resize(1000, 730);
        view->show();
        // The request count keeps the wait from ending before the load has begun, when the model
        // may still be idle. A failed assertion here returns from open() only, not from the test
        // that called it.
        ASSERT_TRUE(serveUntil([this] { return service.requestCount() > 0 && idle(); }));
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        // Searches the whole widget tree and gives null when no widget has both the name and the
        // type. Hidden widgets are found too, so visibility is asked through shown().
        return view->findChild<T*>(name);
    }
    // The confirmation dialog named `name` while it shows.
    QMessageBox* confirmation(const QString& name) const
    {
        // A dialog that was closed can still be a child of the page, so the name alone does not
        // tell whether one is open.
        for (QMessageBox* box : view->findChildren<QMessageBox*>(name)) {
            if (box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }
    bool shown(const QString& name) const
    {
        // Visibility is judged relative to the page, not to the screen. A name that no widget has
        // counts as not shown, so a false result does not prove that the widget exists.
        const QWidget* widget = find(name);
        return widget && widget->isVisibleTo(view.get());
    }
    QList<InputHistoryCard*> cards() const
    {
        QList<InputHistoryCard*> visible;
        for (InputHistoryCard* card : view->findChildren<InputHistoryCard*>()) {
            if (card->isVisibleTo(view.get())) {
                visible.append(card);
            }
        }
        return visible;
    }
    // Gives one string per visible card with its previews joined by commas, so a single comparison
    // covers the grouping, the order and the number of entries.
    QStringList previewsByCard() const
    {
        QStringList previews;
        for (const InputHistoryCard* card : cards()) {
            QStringList row;
            for (const InputHistoryRow* r : card->rows()) {
                // The text comes from the model, because a row that is not built yet has no label
                // to read.
                row.append(itemOf(r).preview);
            }
            previews.append(row.join(u','));
        }
        return previews;
    }
    // Null when the entry is not listed. When an id is listed twice, this is just one of its rows.
    InputHistoryRow* row(const Entry& entry) const
    {
        return view->findChild<InputHistoryRow*>(rowPrefix + UuidText::format(entry.id));
    }
    // Matches the whole path, so counting requests for the history does not include details,
    // deletions or clears. The query is held apart from the path and plays no part here.
    QList<FakeService::Request> requests(const QByteArray& method, const QString& path) const
    {
        QList<FakeService::Request> matching;
        for (const FakeService::Request& request : service.requests()) {
            if (request.method == method && request.path == path) {
                matching.append(request);
            }
        }
        return matching;
    }

    // Clicks the header trash and confirms in the dialog.
    void confirmClear()
    {
        // The dialog must open without an event loop of its own: the next line runs only once the
        // click has returned, and it expects the dialog to be showing.
        QTest::mouseClick(find<ActionButton>(QStringLiteral("inputHistoryClear")), Qt::LeftButton);
        ASSERT_NE(confirmation(QStringLiteral("inputHistoryClearConfirmation")), nullptr);
        auto* action = confirmation(QStringLiteral("inputHistoryClearConfirmation"))
                           ->findChild<QPushButton*>(QStringLiteral("inputHistoryClearAction"));
        ASSERT_NE(action, nullptr);
        action->click();
    }
    void confirmDelete(const Entry& entry)
    {
        // The entry must be listed and its row built, since the trash button exists only in built
        // rows.
        InputHistoryRow* target = row(entry);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(deleteButton(target), Qt::LeftButton);
        ASSERT_NE(confirmation(QStringLiteral("inputHistoryDeleteConfirmation")), nullptr);
        EXPECT_EQ(confirmation(QStringLiteral("inputHistoryDeleteConfirmation"))->text(),
                  QStringLiteral("Delete entry?"));
        confirmation(QStringLiteral("inputHistoryDeleteConfirmation"))
            ->findChild<QPushButton*>(QStringLiteral("inputHistoryDeleteAction"))
            ->click();
    }

    // Takes the page in both appearances. Some tests probe pixels of the result, others only want
    // the pictures taken.
    LightAndDark shoot(const QString& name)
    {
        return screenshotsInLightAndDark(*view, *source, name, [](bool dark) { return pageBackground(dark); });
    }

    // Null until open() and again after a reset; its destruction releases the page's hold on the
    // model.
    std::unique_ptr<InputHistoryView> view;
    // The open page's model, held by the page (and by work it started that has not ended).
    std::weak_ptr<InputHistoryModel> history;
};

// Entries on three days, listed out of day order, one with a time the service wrote without a zone.
struct Week
{
    // The times differ in form on purpose: one has a fraction of a second and the next an offset,
    // 11:00+01:00 being 10:00 UTC.
    Entry lateThird{QUuid::createUuid(), QStringLiteral("2025-03-03T15:00:00.250Z"), QStringLiteral("third, late")};
    Entry first{QUuid::createUuid(), QStringLiteral("2025-03-01T11:00:00+01:00"), QStringLiteral("first")};
    Entry earlyThird{QUuid::createUuid(), QStringLiteral("2025-03-03T09:00:00Z"), QStringLiteral("third, early")};
    Entry unzoned{QUuid::createUuid(), QStringLiteral("2025-03-04T09:30:00"), QStringLiteral("no zone")};
    Entry secondFirst{QUuid::createUuid(), QStringLiteral("2025-03-01T13:00:00Z"), QStringLiteral("first, again")};

    // The order the service sends them in, with the days interleaved, so that grouping by
    // neighbours alone would give more cards than days.
    QList<Entry> all() const { return {lateThird, first, earlyThird, unzoned, secondFirst}; }
};

TEST_F(InputHistoryViewTest, FirstLoadGroupsByDayNewestFirstWithTheDistantPastLast)
{
    const Week week;
    service.on("GET", historyPath, page(week.all(), true, QStringLiteral("next")));
    open();

    const QList<FakeService::Request> sent = service.requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].path, historyPath);
    // The first request names the page size only; a cursor appears once a page has supplied one.
    EXPECT_EQ(sent[0].query, QStringLiteral("limit=20"));

    // Days are sorted newest first, but entries within a day keep the service's order: "first" at
    // 10:00 UTC stays ahead of "first, again" at 13:00 UTC. The entry without a zone is dated 4
    // March in its text, yet it lands in the last card because its time counts as the distant
    // past.
    EXPECT_EQ(previewsByCard(), (QStringList{QStringLiteral("third, late,third, early"),
                                             QStringLiteral("first,first, again"), QStringLiteral("no zone")}));
    QStringList days;
    for (const auto* day : view->findChildren<KitLabel*>(QStringLiteral("inputHistoryDay"))) {
        days.append(day->text());
    }
    // The expected heading goes through the item's own date parsing and the local zone, so it
    // holds in any locale and also for the date that stands for an unreadable time.
    const auto localDay = [](const QString& text) {
        return LocalDateText::mediumDate(InputHistoryItem{QUuid(), text, QString()}.createdDate().toLocalTime().date());
    };
    EXPECT_EQ(days, (QStringList{localDay(week.lateThird.createdAt), localDay(week.first.createdAt),
                                 localDay(week.unzoned.createdAt)}));
    // Dividers stand between rows only: a card of two rows has one, and the card with the single
    // entry has none. Only direct children count, so nothing nested inside a row can distort the
    // number.
    for (const InputHistoryCard* card : cards()) {
        EXPECT_EQ(
            card->findChildren<QWidget*>(QStringLiteral("inputHistoryDivider"), Qt::FindDirectChildrenOnly).size(),
            card->rows().size() - 1);
    }
    EXPECT_FALSE(shown(QStringLiteral("inputHistoryEmpty")));
    EXPECT_FALSE(shown(QStringLiteral("inputHistorySpinner")));
    EXPECT_TRUE(shown(QStringLiteral("inputHistoryLoadMore")));
    EXPECT_FALSE(shown(QStringLiteral("inputHistoryStatus")));
    EXPECT_EQ(state().clearToken(), QStringLiteral("token-1"));
    EXPECT_EQ(state().cursor(), QStringLiteral("next"));

    // Each row: its preview copies (identified by the entry's upper-case id), its local time, its trash.
    InputHistoryRow* first = row(week.first);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(copyButton(first), nullptr);
    EXPECT_EQ(copyButton(first)->objectName(), QStringLiteral("input.history.copy.") + UuidText::format(week.first.id));
    EXPECT_EQ(timeLabel(first)->text(), LocalDateText::shortTime(itemOf(first).createdDate()));
    EXPECT_EQ(deleteButton(first)->accessibleName(), QStringLiteral("Delete entry"));
}

TEST_F(InputHistoryViewTest, EmptyHistoryShowsTheEmptyStateAndTheTrashDoesNothing)
{
    service.on("GET", historyPath, page({}, false));
    open();

    EXPECT_TRUE(shown(QStringLiteral("inputHistoryEmpty")));
    EXPECT_EQ(find<KitLabel>(QStringLiteral("inputHistoryEmptyText"))->text(),
              QStringLiteral("Your input history will appear here."));
    EXPECT_FALSE(shown(QStringLiteral("inputHistoryLoadMore")));
    EXPECT_TRUE(cards().isEmpty());

    QTest::mouseClick(find<ActionButton>(QStringLiteral("inputHistoryClear")), Qt::LeftButton);
    // One pass of the event loop gives a dialog or a request the chance to turn up before its
    // absence is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(confirmation(QStringLiteral("inputHistoryClearConfirmation")), nullptr);
    EXPECT_EQ(service.requestCount(), 1);

    const LightAndDark shots = shoot(QStringLiteral("input-history-empty"));
    // A point close to the window's corner lies outside all content, so it shows the bare page
    // background, within a tolerance of 1.
    EXPECT_TRUE(pixelNear(shots.light, 5, 5, Palette::pageBackground(Appearance::light), 1));
    EXPECT_TRUE(pixelNear(shots.dark, 5, 5, Palette::pageBackground(Appearance::dark), 1));
}

TEST_F(InputHistoryViewTest, NextPageSkipsListedEntriesKeepsRepeatsWithinThePageAndSendsTheCursorAsOneValue)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-01T09:00:00Z"), QStringLiteral("a")};
    const Entry b{QUuid::createUuid(), QStringLiteral("2025-03-01T08:00:00Z"), QStringLiteral("b")};
    const Entry c{QUuid::createUuid(), QStringLiteral("2025-03-01T07:00:00Z"), QStringLiteral("c")};
    // The cursor holds characters that mean something in a query. Sent unescaped, it would split
    // into cursor "a" and a second limit of 1000. The checks below therefore want one limit of 20,
    // the whole cursor after decoding, and two query items in all.
    const QString cursor = QStringLiteral("a&limit=1000");
    service.enqueue("GET", historyPath, page({a, b}, true, cursor, QStringLiteral("token-1")));
    // Here b is already listed from the first page and is skipped, while both copies of c are new
    // to the list and stay, which gives a,b,c,c.
    service.enqueue("GET", historyPath, page({b, c, c}, false, std::nullopt, QStringLiteral("token-2")));
    open();

    QTest::mouseClick(find<ActionButton>(QStringLiteral("inputHistoryLoadMore")), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return service.requestCount() == 2 && idle(); }));

    const QUrlQuery query(service.requests()[1].query);
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("limit")), QStringList{QStringLiteral("20")});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded), cursor);
    EXPECT_EQ(query.queryItems().size(), 2);

    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("a,b,c,c")});
    // The clear token is the first page's; the last page leaves no cursor and no "Load more".
    EXPECT_EQ(state().clearToken(), QStringLiteral("token-1"));
    EXPECT_EQ(state().cursor(), std::nullopt);
    EXPECT_FALSE(shown(QStringLiteral("inputHistoryLoadMore")));
}

TEST_F(InputHistoryViewTest, LoadMoreWithoutACursorAsksForTheFirstPageAndSkipsWhatIsListed)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-01T09:00:00Z"), QStringLiteral("a")};
    const Entry b{QUuid::createUuid(), QStringLiteral("2025-03-01T08:00:00Z"), QStringLiteral("b")};
    // More is announced without a cursor, and the button must still be offered.
    service.enqueue("GET", historyPath, page({a}, true));
    // Without a cursor the request is the first page again, so a comes back and is skipped, and
    // only b is added.
    service.enqueue("GET", historyPath, page({a, b}, true));
    open();

    QTest::mouseClick(find<ActionButton>(QStringLiteral("inputHistoryLoadMore")), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return service.requestCount() == 2 && idle(); }));
    EXPECT_EQ(service.requests()[1].query, QStringLiteral("limit=20"));
    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("a,b")});
}

TEST_F(InputHistoryViewTest, ALaterPageThatFailsToDecodeKeepsTheListAndOffersLoadMoreAgain)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-01T09:00:00Z"), QStringLiteral("a")};
    service.enqueue("GET", historyPath, page({a}, true, QStringLiteral("c1")));
    // Every page carries its clear token; one without is no page.
    service.enqueue(
        "GET", historyPath,
        envelope(QJsonObject{{QStringLiteral("items"), QJsonArray{}}, {QStringLiteral("has_more"), false}}));
    open();

    QTest::mouseClick(find<ActionButton>(QStringLiteral("inputHistoryLoadMore")), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return service.requestCount() == 2 && idle(); }));
    EXPECT_TRUE(shown(QStringLiteral("inputHistoryStatus")));
    EXPECT_FALSE(find<KitLabel>(QStringLiteral("inputHistoryStatus"))->text().isEmpty());
    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("a")});
    // The failed page leaves the old cursor in place, so the next click asks for the same page
    // again.
    EXPECT_EQ(state().cursor(), QStringLiteral("c1"));
    EXPECT_TRUE(shown(QStringLiteral("inputHistoryLoadMore")));

    shoot(QStringLiteral("input-history-error"));
}

TEST_F(InputHistoryViewTest, ClearSendsTheSameBatchUntilNothingIsLeftThenLoadsTheFirstPage)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-01T09:00:00Z"), QStringLiteral("a")};
    const Entry fresh{QUuid::createUuid(), QStringLiteral("2025-03-02T09:00:00Z"), QStringLiteral("fresh")};
    // Replies are queued separately for each method and path, so both GET replies can be queued
    // before the POST replies. The requests arrive as one GET, three POSTs and a final GET, five
    // in all.
    service.enqueue("GET", historyPath, page({a}, true, QStringLiteral("c1"), QStringLiteral("clear-me")));
    service.enqueue("GET", historyPath, page({fresh}, false, std::nullopt, QStringLiteral("token-2")));
    service.enqueue("POST", clearPath, cleared(true));
    service.enqueue("POST", clearPath, cleared(true));
    service.enqueue("POST", clearPath, cleared(false));
    open();

    confirmClear();
    ASSERT_TRUE(serveUntil([this] { return service.requestCount() == 5 && idle(); }));
    const QList<FakeService::Request> sent = service.requests();
    // Each batch repeats the token of the first page. The bodies are compared byte for byte, so
    // the JSON must be compact and hold nothing but the token.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sent[i].method, "POST");
        EXPECT_EQ(sent[i].path, clearPath);
        EXPECT_EQ(sent[i].body, QByteArray(R"({"clear_token":"clear-me"})"));
    }
    EXPECT_EQ(sent[4].method, "GET");
    EXPECT_EQ(sent[4].query, QStringLiteral("limit=20"));
    // The reload replaces the list rather than adding to it, and it brings a new token for the
    // next clear.
    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("fresh")});
    EXPECT_EQ(state().clearToken(), QStringLiteral("token-2"));
    EXPECT_FALSE(shown(QStringLiteral("inputHistoryLoadMore")));
}

TEST_F(InputHistoryViewTest, ClearFailingOnItsSecondBatchKeepsListAndTokenAndReloadsNothing)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-01T09:00:00Z"), QStringLiteral("a")};
    service.enqueue("GET", historyPath, page({a}, false, std::nullopt, QStringLiteral("clear-me")));
    service.enqueue("POST", clearPath, cleared(true));
    // The first batch succeeds and the second is refused with status 429, so the clear fails
    // halfway through its run.
    service.enqueue("POST", clearPath,
                    FakeService::Reply::json(R"({"error":{"code":"INPUT_RATE_LIMITED","message":"slow down"}})", 429));
    open();

    confirmClear();
    // Every task of the page has ended (only the page holds its model): a reload would have been
    // a fourth request before that.
    ASSERT_TRUE(serveUntil([this] { return service.requestCount() >= 3 && history.use_count() == 1; }));
    EXPECT_EQ(service.requestCount(), 3);
    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(state().clearToken(), QStringLiteral("clear-me"));
    ASSERT_TRUE(state().message().has_value());
    EXPECT_EQ(find<KitLabel>(QStringLiteral("inputHistoryStatus"))->text(), *state().message());
    // The message comes from the error's code; the service's own wording must not reach the user.
    EXPECT_NE(*state().message(), QStringLiteral("slow down"));
}

TEST_F(InputHistoryViewTest, AClearThatNeverEndsStopsAtItsBatchLimit)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-01T09:00:00Z"), QStringLiteral("a")};
    service.enqueue("GET", historyPath, page({a}, false));
    // This reply is given every time, so the service claims forever that something is left to
    // clear.
    service.on("POST", clearPath, cleared(true));
    open();

    confirmClear();
    // The long timeout allows for a full run of batches. A count above one keeps the wait from
    // passing before the first batch is sent.
    ASSERT_TRUE(serveUntil([this] { return service.requestCount() > 1 && idle(); }, 120s));
    EXPECT_EQ(requests("POST", clearPath).size(), InputHistoryModel::clearBatchLimit);
    // Reaching the limit counts as a failure: the list is not reloaded, the header can be used
    // again and the entries stay listed.
    EXPECT_EQ(requests("GET", historyPath).size(), 1);
    EXPECT_EQ(state().message(), InputFailure(QStringLiteral("INPUT_INVALID_RESPONSE")).userMessage());
    EXPECT_TRUE(find(QStringLiteral("inputHistoryHeader"))->isEnabled());
    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("a")});
}

TEST_F(InputHistoryViewTest, DeletingRemovesTheEntryItsEmptiedDayAndFinallyShowsTheEmptyState)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-02T09:00:00Z"), QStringLiteral("a")};
    const Entry b{QUuid::createUuid(), QStringLiteral("2025-03-01T09:00:00Z"), QStringLiteral("b")};
    service.on("GET", historyPath, page({a, b}, true, QStringLiteral("c1")));
    // One deletion is answered with null data and the other with an empty object, and both must
    // count as success.
    service.on("DELETE", historyPath + u'/' + UuidText::format(a.id), envelope(QJsonValue::Null));
    service.on("DELETE", historyPath + u'/' + UuidText::format(b.id), envelope(QJsonObject{}));
    open();
    ASSERT_EQ(cards().size(), 2);

    // The only entry of the older day goes first, so its card must disappear while the other card
    // stays.
    confirmDelete(b);
    ASSERT_TRUE(serveUntil([this] { return service.requestCount() == 2 && idle(); }));
    EXPECT_EQ(service.requests()[1].method, "DELETE");
    EXPECT_EQ(service.requests()[1].path, QStringLiteral("/v1/input-history/") + UuidText::format(b.id));
    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(state().deleting(), std::nullopt);

    confirmDelete(a);
    ASSERT_TRUE(serveUntil([this] { return service.requestCount() == 3 && idle(); }));
    EXPECT_TRUE(cards().isEmpty());
    // The empty state depends on the list alone. It shows here together with "Load more", since
    // the service still has entries that were not loaded.
    EXPECT_TRUE(shown(QStringLiteral("inputHistoryEmpty")));
    // Nothing reloads: the paging stays where it was.
    EXPECT_EQ(state().cursor(), QStringLiteral("c1"));
    EXPECT_TRUE(state().hasMore());
    EXPECT_TRUE(shown(QStringLiteral("inputHistoryLoadMore")));
}

TEST_F(InputHistoryViewTest, ADeletionWhoseAccountChangedDuringTheRequestKeepsTheEntry)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-02T09:00:00Z"), QStringLiteral("a")};
    service.on("GET", historyPath, page({a}, false));
    // The delay keeps the deletion open long enough for the account to change before the answer
    // arrives.
    service.on("DELETE", historyPath + u'/' + UuidText::format(a.id), envelope(QJsonObject{}, 400ms));
    open();

    confirmDelete(a);
    // The request must have reached the service before the session is replaced, otherwise the
    // change would come before the deletion rather than during it.
    ASSERT_TRUE(service.waitForRequests(2));
    signIn(QUuid::createUuid());
    ASSERT_TRUE(serveUntil([this] { return idle() && state().message().has_value(); }));
    EXPECT_EQ(*state().message(), interrupted());
    // The service did answer with success, but for an account that is no longer signed in, so the
    // entry stays listed.
    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(state().deleting(), std::nullopt);
}

TEST_F(InputHistoryViewTest, ASecondCopyCancelsTheFirstAndOnlyItsTextReachesTheClipboard)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-02T09:00:00Z"), QStringLiteral("a")};
    const Entry b{QUuid::createUuid(), QStringLiteral("2025-03-02T08:00:00Z"), QStringLiteral("b")};
    service.on("GET", historyPath, page({a, b}, false));
    // The first text is held back for 300 ms, so the second copy starts while the first is still
    // waiting.
    service.on("GET", historyPath + u'/' + UuidText::format(a.id), detail(a, QStringLiteral("First text."), 300ms));
    service.on("GET", historyPath + u'/' + UuidText::format(b.id), detail(b, QStringLiteral("Second text.")));
    open();

    QTest::mouseClick(copyButton(row(a)), Qt::LeftButton);
    // Makes sure that the first copy is under way, so that the next click cancels a running
    // request and not one still to be sent.
    ASSERT_TRUE(service.waitForRequests(2));
    QTest::mouseClick(copyButton(row(b)), Qt::LeftButton);
    // Both copies have ended (only the page holds its model again): the first never writes, and no
    // failure replaces "Copied".
    ASSERT_TRUE(serveUntil([this] { return clipboard->text().has_value() && history.use_count() == 1; }));
    EXPECT_EQ(clipboard->text(), QStringLiteral("Second text."));
    // The text alone would look right even if the first copy had been written and then
    // overwritten; the count rules that out.
    EXPECT_EQ(clipboard->writes, 1);
    EXPECT_EQ(state().message(), QStringLiteral("Copied"));
    EXPECT_EQ(find<KitLabel>(QStringLiteral("inputHistoryStatus"))->text(), QStringLiteral("Copied"));
}

TEST_F(InputHistoryViewTest, ACopyTheClipboardRefusesIsAFailureNotCopied)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-02T09:00:00Z"), QStringLiteral("a")};
    service.on("GET", historyPath, page({a}, false));
    service.on("GET", historyPath + u'/' + UuidText::format(a.id), detail(a, QStringLiteral("Text.")));
    clipboard->failWrites = true;
    open();

    QTest::mouseClick(copyButton(row(a)), Qt::LeftButton);
    // A refused write leaves no text to wait for, so the message marks the end of the copy.
    ASSERT_TRUE(serveUntil([this] { return state().message().has_value(); }));
    EXPECT_NE(*state().message(), QStringLiteral("Copied"));
    EXPECT_EQ(clipboard->text(), std::nullopt);
}

TEST_F(InputHistoryViewTest, ACopyCancelledInFlightEndsSilentlyAlsoAsATransferError)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-02T09:00:00Z"), QStringLiteral("a")};
    service.on("GET", historyPath, page({a}, false));
    // This reply never completes, so nothing but the cancellation can end the copy.
    service.on("GET", historyPath + u'/' + UuidText::format(a.id),
               FakeService::Reply::withEnding(FakeService::Reply::Ending::Hang));
    open();

    QTest::mouseClick(copyButton(row(a)), Qt::LeftButton);
    ASSERT_TRUE(service.waitForRequests(2));
    // Leaving the page cancels the copy whose request hangs: the transfer ends as cancelled.
    view->hide();
    ASSERT_TRUE(serveUntil([this] { return history.use_count() == 1; }));
    // The page is hidden, not destroyed, so its model can still be read. A cancelled copy leaves
    // no message, unlike a failed one.
    EXPECT_EQ(state().message(), std::nullopt);
    EXPECT_EQ(clipboard->writes, 0);
}

TEST_F(InputHistoryViewTest, APageArrivingAfterAnotherUserSignedInIsDropped)
{
    // The preview looks like markup, to check that the label shows spoken text literally instead
    // of rendering it.
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-02T09:00:00Z"), QStringLiteral("<b>x</b>")};
    service.enqueue("GET", historyPath, page({a}, false));
    // The late page differs from the listed one in everything checked below: applied by mistake,
    // it would empty the list and change the token.
    service.enqueue("GET", historyPath, page({}, true, std::nullopt, QStringLiteral("token-2"), 400ms));
    open();
    const KitLabel* preview = copyButton(row(a))->label();
    EXPECT_EQ(preview->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(preview->textFormat(), Qt::PlainText);

    QTest::mouseClick(find<ActionButton>(QStringLiteral("inputHistoryRefresh")), Qt::LeftButton);
    ASSERT_TRUE(service.waitForRequests(2));
    signIn(QUuid::createUuid());
    ASSERT_TRUE(serveUntil([this] { return idle() && state().message().has_value(); }));
    EXPECT_EQ(*state().message(), interrupted());
    // Pins the wording itself, since interrupted() goes through the same mapping and would follow
    // any change to it.
    EXPECT_EQ(*state().message(), QStringLiteral("Something interrupted this input. Please try again."));
    EXPECT_EQ(previewsByCard(), QStringList{QStringLiteral("<b>x</b>")});
    EXPECT_EQ(state().clearToken(), QStringLiteral("token-1"));
}

TEST_F(InputHistoryViewTest, LeavingDuringAClearLetsTheClearFinish)
{
    const Entry a{QUuid::createUuid(), QStringLiteral("2025-03-02T09:00:00Z"), QStringLiteral("a")};
    service.enqueue("GET", historyPath, page({a}, false));
    // This reply is for the reload that follows the finished clear.
    service.enqueue("GET", historyPath, page({}, false));
    service.enqueue("POST", clearPath, cleared(true));
    FakeService::Reply last = cleared(false);
    // The last batch is slow, so the page is gone long before the clear can end.
    last.delay = 300ms;
    service.enqueue("POST", clearPath, last);
    open();

    confirmClear();
    ASSERT_TRUE(service.waitForRequests(2));
    // A weak pointer observes the model without keeping it alive. When it expires, the last task
    // has let go of the model as well.
    const std::weak_ptr<InputHistoryModel> controller = history;
    view.reset();
    ASSERT_TRUE(serveUntil([&] { return controller.expired(); }));
    EXPECT_EQ(requests("POST", clearPath).size(), 2);
    // The clear sends its second batch with no page left, and even the reload after it still runs.
    EXPECT_EQ(requests("GET", historyPath).size(), 2);
}

// A long page builds the widgets of the rows in view and near it only; the others take the height
// their built rows will have, so that nothing moves as scrolling builds them, and Tab walks on into
// rows not built yet as if they were.
TEST_F(InputHistoryViewTest, RowsAreBuiltAsTheyComeIntoView)
{
    QList<Entry> entries;
    // Ten days of thirty entries, newest first: i = 0 is the 28th at 23:00 and i = 299 is the 19th
    // at 01:00. Integer division spreads the thirty entries over the hours, so some hours repeat.
    for (int i = 0; i < 300; ++i) {
        const QString day = QStringLiteral("2025-03-%1T%2:00:00Z")
                                .arg(28 - i / 30, 2, 10, QLatin1Char('0'))
                                .arg(23 - (i % 30) * 23 / 30, 2, 10, QLatin1Char('0'));
        // Previews of one to several wrapped lines.
        entries.append(Entry{QUuid::createUuid(), day,
                             QStringLiteral("entry %1 ").arg(i) + QStringLiteral("spoken words ").repeated(i % 37)});
    }
    service.on("GET", historyPath, page(entries, true, QStringLiteral("next")));
    open();

    QList<InputHistoryRow*> rows;
    for (const InputHistoryCard* card : cards()) {
        rows.append(card->rows());
    }
    ASSERT_EQ(rows.size(), entries.size());
    QWidget* viewport = view->viewport();
    // Partly visible rows count as in view, since any overlap with the viewport is enough.
    const auto inView = [viewport](const QWidget* widget) {
        return QRect(widget->mapTo(viewport, QPoint()), widget->size()).intersects(viewport->rect());
    };
    const auto built = [&rows] {
        return int(std::count_if(rows.cbegin(), rows.cend(), [](const InputHistoryRow* r) { return r->isBuilt(); }));
    };
    EXPECT_TRUE(inView(rows.first()));
    // Each row in view must be built; the reverse is not required, as rows near the view may be
    // built in advance.
    for (const InputHistoryRow* r : rows) {
        EXPECT_TRUE(!inView(r) || r->isBuilt()) << idOf(r).toStdString();
    }
    // A loose bound, well above what fits in the window and far below the 300 rows.
    EXPECT_LT(built(), 40);
    EXPECT_FALSE(rows.last()->isBuilt());
    EXPECT_EQ(copyButton(rows.last()), nullptr);
    // Counts the real widgets over the whole page, so it does not rest on what the rows report
    // about themselves.
    EXPECT_LT(view->findChildren<InputHistoryCopyButton*>().size(), 40);

    // Scrolling to the end builds the last rows in the places and heights they had unbuilt.
    QList<QRect> places;
    // Positions are taken within the scrolled content, not the viewport, so scrolling alone does
    // not change them.
    for (const InputHistoryRow* r : rows) {
        places.append(QRect(r->mapTo(view->widget(), QPoint()), r->size()));
    }
    const int pageHeight = view->widget()->height();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(inView(rows.last()));
    EXPECT_TRUE(rows.last()->isBuilt());
    // Jumping to the end must not build the rows passed over: the middle one, row 150, stays
    // unbuilt.
    EXPECT_FALSE(rows[rows.size() / 2]->isBuilt());
    EXPECT_EQ(view->widget()->height(), pageHeight);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(QRect(rows[i]->mapTo(view->widget(), QPoint()), rows[i]->size()), places[i]) << "row " << i;
    }

    // Tab from the last built row at the top goes on to the next row's copy button, then its trash.
    view->verticalScrollBar()->setValue(0);
    // The rows at the top are built without a gap, so the one before the first unbuilt row is the
    // last of them. The first row has to be built for this step back to be valid, and the rows
    // built at the end do not matter.
    const auto lastBuilt =
        std::find_if(rows.cbegin(), rows.cend(), [](const InputHistoryRow* r) { return !r->isBuilt(); }) - 1;
    InputHistoryRow* next = *(lastBuilt + 1);
    view->activateWindow();
    // Keyboard focus is given only in an active window, so without this wait the focus checks
    // below would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    deleteButton(*lastBuilt)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(deleteButton(*lastBuilt)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Has to hold before the next checks, which would otherwise look for focus on buttons that do
    // not exist.
    ASSERT_TRUE(next->isBuilt());
    EXPECT_TRUE(copyButton(next)->hasFocus());
    EXPECT_TRUE(inView(copyButton(next)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(deleteButton(next)->hasFocus());
    // Two steps back lead from the trash of the next row over its copy button to the trash where
    // the walk began.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(deleteButton(*lastBuilt)->hasFocus());
}

TEST_F(InputHistoryViewTest, WhileLoadingTheHeaderAndRowsAreDisabledAndTheSpinnerShows)
{
    const Week week;
    service.enqueue("GET", historyPath, page(week.all(), true, QStringLiteral("next")));
    // The same entries again, so the layout measured after the reload matches the picture taken
    // before it. The two seconds leave room for the checks and the picture of the loading state.
    service.enqueue("GET", historyPath, page(week.all(), true, QStringLiteral("next"), QStringLiteral("t"), 2000ms));
    open();
    const LightAndDark listed = shoot(QStringLiteral("input-history-page"));

    QTest::mouseClick(find<ActionButton>(QStringLiteral("inputHistoryRefresh")), Qt::LeftButton);
    // The load may begin only once the event loop runs, so the busy state is awaited before it is
    // examined.
    ASSERT_TRUE(serveUntil([this] { return state().isBusy(); }));
    EXPECT_FALSE(find(QStringLiteral("inputHistoryHeader"))->isEnabled());
    EXPECT_FALSE(row(week.first)->isEnabled());
    EXPECT_TRUE(shown(QStringLiteral("inputHistorySpinner")));
    // The first page did announce more, but the button is withdrawn while a load is running.
    EXPECT_FALSE(shown(QStringLiteral("inputHistoryLoadMore")));
    EXPECT_FALSE(shown(QStringLiteral("inputHistoryEmpty")));
    shoot(QStringLiteral("input-history-loading"));
    ASSERT_TRUE(serveUntil([this] { return idle(); }));

    // The cards stand on the text background with radius 22 corners; the page around them on the
    // window background.
    const InputHistoryCard* card = cards().first();
    const QPoint origin = card->mapTo(view.get(), QPoint(0, 0));
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? listed.dark : listed.light;
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        // The middle of the top edge lies inside the card. The point (2, 2) is about 28 from the
        // corner circle's centre at (22, 22), more than the radius of 22, so the page shows
        // through there. The third point lies 4 pixels left of the card.
        EXPECT_TRUE(pixelNear(image, origin.x() + card->width() / 2, origin.y() + 4, Palette::surface(a), 1));
        EXPECT_TRUE(pixelNear(image, origin.x() + 2, origin.y() + 2, Palette::pageBackground(a), 1));
        EXPECT_TRUE(pixelNear(image, origin.x() - 4, origin.y() + 30, Palette::pageBackground(a), 1));
    }
    // The content column is 860 wide at most and centred.
    const QWidget* content = find(QStringLiteral("inputHistoryContent"));
    // The page was opened 1000 wide, more than the column may take, so the column stands at its
    // maximum.
    EXPECT_EQ(content->width(), InputHistoryView::maximumContentWidth);
    // Twice the left margin plus the width must give the viewport's width: in a viewport of 1000,
    // a margin of 70 gives 140 + 860. The tolerance of 2 covers a margin rounded to whole pixels.
    EXPECT_NEAR(content->mapTo(view.get(), QPoint(0, 0)).x() * 2 + content->width(), view->viewport()->width(), 2);
}

} // namespace
