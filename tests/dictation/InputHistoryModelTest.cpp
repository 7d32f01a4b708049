/*
 * Drives the history model through its asynchronous calls and checks both the rows it shows and
 * the signals it sends on the way. SetUp stores a session and hands the model a factory for API
 * objects; the test then queues JSON replies on the fake service, starts an operation through
 * settle(), which serves events until a request was made and the model is idle, and reads the rows
 * back with previews(). A reply must be queued before the operation that fetches it.
 */
#include "dictation/InputHistoryModel.h"

#include "support/FakeClipboard.h"
#include "support/FakeKeychain.h"
#include "support/FakeService.h"
#include "support/InputSessionStand.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/VirtualClock.h"

#include "core/InputCredentials.h"
#include "core/UuidText.h"
#include "service/HttpTransport.h"
#include "service/InputAPI.h"
#include "service/InputAuthentication.h"
#include "store/InputCredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString historyListPath = QStringLiteral("/v1/input-history");

FakeService::Reply historyEnvelope(const QJsonValue& data)
{
    return FakeService::Reply::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson());
}

// A page of entries named by their previews, each a new id unless `ids` names it.
FakeService::Reply historyPage(const QList<std::pair<QUuid, QString>>& entries, bool hasMore)
{
    QJsonArray items;
    for (const auto& [id, preview] : entries) {
        items.append(QJsonObject{{QStringLiteral("id"), UuidText::format(id)},
                                 {QStringLiteral("created_at"), QStringLiteral("2025-03-02T09:00:00Z")},
                                 {QStringLiteral("preview"), preview}});
    }
    QJsonObject data{{QStringLiteral("items"), items},
                     {QStringLiteral("has_more"), hasMore},
                     {QStringLiteral("clear_token"), QStringLiteral("token-1")}};
    // The cursor goes out only together with has_more, so a last page carries none.
    if (hasMore) {
        data.insert(QStringLiteral("next_cursor"), QStringLiteral("next"));
    }
    return historyEnvelope(data);
}

// The user's history over the real pipeline: the service on FakeService and the session in an
// in-memory keyring.
class InputHistoryModelTest : public ::testing::Test, public InputSessionStand
{
protected:
    InputHistoryModelTest() : InputSessionStand(std::make_shared<VirtualClock>()) {}

    void SetUp() override
    {
        const double now = double(clock->now().toSecsSinceEpoch());
        const QString token = unsignedJwt({{QStringLiteral("sub"), user.toString(QUuid::WithoutBraces)}});
        // The session has to be stored before the model makes a request, and its token names the
        // same user as the model. Both times count from the virtual clock, 3600 s and 86400 s
        // ahead, so they do not depend on the day the test runs.
        store->save(InputCredentials(token, QStringLiteral("refresh"), now + 3600, now + 86400, user));
        const ServiceContext serviceContext = context();
        const InputAPI::Services session{authentication, store};
        // The factory captures its context and session by value, because both are locals of SetUp
        // and the model may call it after SetUp has returned.
        model = std::make_shared<InputHistoryModel>(
            user, InputHistoryModel::Services{
                      .makeAPI = [serviceContext, session](QUuid id) { return InputAPI(id, serviceContext, session); },
                      .credentialStore = store,
                      .clipboard = clipboard,
                  });
    }

    // Runs `operation` and serves events until the model is idle again.
    void settle(const std::function<void()>& operation)
    {
        // The count shows that the operation reached the service. Idleness alone would not do: a
        // model that is not busy yet looks the same as one that has finished. An operation that
        // sends no request therefore waits out the full 10 s.
        const int before = service.requestCount();
        operation();
        QElapsedTimer elapsed;
        elapsed.start();
        while ((service.requestCount() == before || model->isBusy()) && !elapsed.hasExpired(10000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // The assertion returns only from settle(), so after a timeout the calling test goes on,
        // with a failure recorded.
        ASSERT_FALSE(model->isBusy());
    }

    // Reads the rows as a view would, through rowCount() and data() with the default role, and not
    // through items().
    QStringList previews() const
    {
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row) {
            shown.append(model->data(model->index(row)).toString());
        }
        return shown;
    }

    std::shared_ptr<InputHistoryModel> model;
};

// A first page resets the rows; a next page inserts only its entries not listed yet, after the last
// row; a deletion removes its row; a refresh resets them again.
TEST_F(InputHistoryModelTest, PagesInsertTheirNewRowsAndADeletionRemovesItsRow)
{
    const QUuid shared = QUuid::createUuid();
    service.enqueue("GET", historyListPath, historyPage({{QUuid::createUuid(), "a"}, {shared, "b"}}, true));
    // The shared entry is listed again on the second page, so only "c" is new in it.
    service.enqueue("GET", historyListPath, historyPage({{shared, "b"}, {QUuid::createUuid(), "c"}}, false));
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    settle([this] { model->load(true); });
    EXPECT_EQ(previews(), (QStringList{"a", "b"}));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_TRUE(model->hasMore());

    settle([this] { model->load(false); });
    EXPECT_EQ(previews(), (QStringList{"a", "b", "c"}));
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted carries the parent, the first and the last row. First and last both being 2
    // means that one row, "c", went in after rows 0 and 1.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->data(model->index(1), InputHistoryModel::idRole).toUuid(), shared);

    // The deletion goes to the list path with the entry's id appended.
    service.enqueue("DELETE", historyListPath + u'/' + UuidText::format(shared), historyEnvelope(QJsonObject()));
    settle([&] { model->remove(model->items().at(1)); });
    EXPECT_EQ(previews(), (QStringList{"a", "c"}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);

    // One entry replaces the two still listed. The reset count goes from 1 to 2 because the rows
    // are replaced, not merged.
    service.enqueue("GET", historyListPath, historyPage({{QUuid::createUuid(), "d"}}, false));
    settle([this] { model->load(true); });
    EXPECT_EQ(previews(), (QStringList{"d"}));
    EXPECT_EQ(resets.count(), 2);
}

} // namespace
