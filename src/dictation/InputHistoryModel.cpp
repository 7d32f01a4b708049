/*
 * Shows a user's history entries as list rows and runs loads, clears, deletions and copies as
 * coroutines. The public calls start a task that holds the model by shared pointer; the task
 * checks the account, sends its request through a newly made client, then updates the state and
 * signals the change. Loads, clears and deletions exclude each other through one busy flag, while
 * a copy has its own cancellation source and may run beside them. The cursor and clear token a
 * load leaves behind feed the next page and the next clear.
 */
#include "dictation/InputHistoryModel.h"

#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/EmptyInputResponse.h"
#include "core/HistoryClearResult.h"
#include "core/InputCredentials.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/InputHistoryDetail.h"
#include "core/InputHistoryPage.h"
#include "core/InputStrings.h"
#include "core/UuidText.h"
#include "dictation/ErrorDescription.h"
#include "platform/Clipboard.h"
#include "service/InputAPI.h"
#include "store/InputCredentialStore.h"

#include <QJsonObject>
#include <QSet>

#include <stdexcept>
#include <utility>

namespace {

const QString historyPath = QStringLiteral("input-history");

QString entryPath(const QUuid& id)
{
    return historyPath + u'/' + UuidText::format(id);
}

} // namespace

InputHistoryModel::InputHistoryModel(QUuid userId, Services services)
    : m_userId(userId), m_services(std::move(services))
{
}

// Runs only after the last task has let go of its shared pointer, so there is no task to stop
// here.
InputHistoryModel::~InputHistoryModel() = default;

int InputHistoryModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant InputHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size()) {
        return {};
    }
    const InputHistoryItem& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.preview;
    case idRole:
        return item.id;
    case createdAtRole:
        return item.createdAt;
    default:
        return {};
    }
}

QHash<int, QByteArray> InputHistoryModel::roleNames() const
{
    return {{Qt::DisplayRole, "preview"}, {idRole, "id"}, {createdAtRole, "createdAt"}};
}

void InputHistoryModel::replaceItems(QList<InputHistoryItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void InputHistoryModel::appendItems(const QList<InputHistoryItem>& items)
{
    // Entries listed already are skipped; repeats within the page itself are the service's own and
    // are all kept.
    QSet<QUuid> listed;
    // Filled from the rows held before the page and not added to below, which is what keeps
    // repeats within the page.
    listed.reserve(m_items.size());
    for (const InputHistoryItem& item : std::as_const(m_items)) {
        listed.insert(item.id);
    }
    QList<InputHistoryItem> added;
    for (const InputHistoryItem& item : items) {
        if (!listed.contains(item.id)) {
            added.append(item);
        }
    }
    // With nothing to add, the range below would end before it starts (20 rows: 20 to 19), which
    // is no valid insertion.
    if (added.isEmpty()) {
        return;
    }
    const int first = int(m_items.size());
    // The last row is inclusive: 20 rows and 5 new entries announce rows 20 to 24.
    beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
    m_items.append(added);
    endInsertRows();
}

void InputHistoryModel::removeItem(const QUuid& id)
{
    // Walks from the end so that a removal shifts only rows already visited; every row with this
    // id goes, since a page may repeat one.
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        if (m_items.at(row).id == id) {
            beginRemoveRows(QModelIndex(), int(row), int(row));
            m_items.removeAt(row);
            endRemoveRows();
        }
    }
}

void InputHistoryModel::load(bool reset)
{
    if (m_busy) {
        return;
    }
    loading(shared_from_this(), reset);
}

void InputHistoryModel::clear()
{
    if (m_busy || !m_clearToken) {
        return;
    }
    clearing(shared_from_this());
}

void InputHistoryModel::remove(const InputHistoryItem& item)
{
    if (m_busy) {
        return;
    }
    removing(shared_from_this(), item);
}

void InputHistoryModel::startCopy(const InputHistoryItem& item)
{
    // The old source is cancelled before it is replaced, as afterwards nothing here could reach
    // the earlier copy.
    cancelCopy();
    m_copy = std::make_shared<CancellationSource>();
    copying(shared_from_this(), item, m_copy->token());
}

void InputHistoryModel::cancelCopy()
{
    if (m_copy) {
        m_copy->cancel();
        m_copy.reset();
    }
}

bool InputHistoryModel::mayClear() const
{
    return !m_busy && !m_items.isEmpty() && m_clearToken.has_value();
}

void InputHistoryModel::setDeleting(std::optional<InputHistoryItem> item)
{
    m_deleting = std::move(item);
    notify();
}

// Takes the model as a shared pointer by value, so the coroutine's frame keeps it alive across
// each wait.
QCoro::Task<void> InputHistoryModel::loading(Self self, bool reset)
{
    if (self->m_busy) {
        co_return;
    }
    // Set before the first wait, so a second call made while this one is suspended finds the model
    // busy.
    self->setBusy(true);
    try {
        QCoro::Task<void> checking = verifyAccount(self);
        co_await checking;
        InputAPI::QueryItems query{{QStringLiteral("limit"), QString::number(pageSize)}};
        // The cursor is a query value of its own, sent encoded, so whatever the service put in it can
        // never add items to the request.
        if (!reset && self->m_cursor) {
            query.append({QStringLiteral("cursor"), *self->m_cursor});
        }
        const InputAPI client = self->api();
        QCoro::Task<InputHistoryPage> fetching =
            client.request<InputHistoryPage>({.path = historyPath, .query = query});
        const InputHistoryPage page = co_await fetching;
        // A page that arrives after another user signed in is never shown.
        QCoro::Task<void> rechecking = verifyAccount(self);
        co_await rechecking;

        if (reset) {
            // Only a first page sets the clear token; a next page leaves the one held.
            self->m_clearToken = page.clearToken;
            self->replaceItems(page.items);
        } else {
            self->appendItems(page.items);
        }
        // Moved on only after both checks and the rows: a load that failed earlier leaves the old
        // cursor, and the same page can be asked for again.
        self->m_cursor = page.nextCursor;
        self->m_hasMore = page.hasMore;
        self->m_message.reset();
        self->setBusy(false);
    } catch (...) {
        self->fail(std::current_exception());
    }
}

QCoro::Task<void> InputHistoryModel::clearing(Self self)
{
    if (self->m_busy || !self->m_clearToken) {
        co_return;
    }
    self->setBusy(true);
    try {
        // Built once, so every batch sends the same token; the reload that replaces it comes after
        // the last batch.
        const QByteArray body =
            InputEncoder::serialize(QJsonObject{{QStringLiteral("clear_token"), *self->m_clearToken}});
        bool more = true;
        for (int batch = 0; more; ++batch) {
            // Batches count from 0, so with a limit of 1000 requests 0 to 999 go out and the throw
            // comes before another is sent.
            if (batch == clearBatchLimit) {
                throw InputFailure(QStringLiteral("INPUT_INVALID_RESPONSE"));
            }
            // Checked again for each batch, because another user may sign in between two of them.
            QCoro::Task<void> checking = verifyAccount(self);
            co_await checking;
            const InputAPI client = self->api();
            QCoro::Task<HistoryClearResult> sending = client.request<HistoryClearResult>(
                {.path = historyPath + QStringLiteral("/clear"), .method = QStringLiteral("POST"), .body = body});
            const HistoryClearResult result = co_await sending;
            more = result.hasMore;
        }
    } catch (...) {
        self->fail(std::current_exception());
        // Leaves without the reload, whose success would reset the message that was just set.
        co_return;
    }
    // Must come before the reload, which returns at once while the model is busy.
    self->setBusy(false);
    QCoro::Task<void> reloading = loading(self, true);
    co_await reloading;
}

// The entry is taken by value: a reference could dangle once the coroutine suspends and its caller
// goes on.
QCoro::Task<void> InputHistoryModel::removing(Self self, InputHistoryItem item)
{
    if (self->m_busy) {
        co_return;
    }
    self->setBusy(true);
    try {
        QCoro::Task<void> checking = verifyAccount(self);
        co_await checking;
        const InputAPI client = self->api();
        QCoro::Task<EmptyInputResponse> deleting =
            client.request<EmptyInputResponse>({.path = entryPath(item.id), .method = QStringLiteral("DELETE")});
        co_await deleting;
        QCoro::Task<void> rechecking = verifyAccount(self);
        co_await rechecking;
        self->removeItem(item.id);
        // Set directly instead of through setBusy, so that one signal covers the end of both the
        // busy state and the deletion.
        self->m_busy = false;
        self->m_deleting.reset();
        self->notify();
    } catch (...) {
        // Reset before fail, whose signal then shows watchers the finished state.
        self->m_deleting.reset();
        self->fail(std::current_exception());
    }
}

// Neither reads nor sets the busy flag. The token goes to both account checks and to the request,
// so a cancellation can end the copy at each of these stages.
QCoro::Task<void> InputHistoryModel::copying(Self self, InputHistoryItem item, CancellationToken cancel)
{
    try {
        QCoro::Task<void> checking = verifyAccount(self, cancel);
        co_await checking;
        const InputAPI client = self->api();
        QCoro::Task<InputHistoryDetail> fetching =
            client.request<InputHistoryDetail>({.path = entryPath(item.id), .cancel = cancel});
        const InputHistoryDetail detail = co_await fetching;
        QCoro::Task<void> rechecking = verifyAccount(self, cancel);
        co_await rechecking;
        // A clipboard that did not take the text is a failed copy, never "Copied".
        if (!self->m_services.clipboard->setText(detail.text)) {
            throw std::runtime_error("the clipboard did not take the text");
        }
        self->m_message = InputStrings::unbranded(QT_TRANSLATE_NOOP("VoiceInputCore", "Copied"));
        self->notify();
    } catch (...) {
        // A copy that a newer one or the screen's going cancelled ends without a word, however the
        // cancellation reached it (the account check, or the transfer stopped as URL error -999).
        if (!cancel.isCancelled()) {
            self->m_message = ErrorDescription::localized(std::current_exception());
            self->notify();
        }
    }
}

QCoro::Task<void> InputHistoryModel::verifyAccount(Self self, CancellationToken cancel)
{
    const std::shared_ptr<InputCredentialStore> store = self->m_services.credentialStore;
    // The lambda holds its own reference to the store, so the background read does not depend on
    // the model's members.
    auto reading = [store] { return store->load(); };
    QCoro::Task<std::optional<InputCredentials>> loading = Background::run(std::move(reading));
    const std::optional<InputCredentials> credentials = co_await loading;
    // No stored session counts as a changed account too, so signing out also ends the operation.
    if (!credentials || credentials->userId != self->m_userId) {
        throw InputFailure(QStringLiteral("INPUT_ACCOUNT_CHANGED"));
    }
    // Comes after the wait, to catch a cancellation made during the read. If the account has
    // changed as well, that error is thrown first, but a cancelled copy drops either one.
    cancel.throwIfCancelled();
}

InputAPI InputHistoryModel::api() const
{
    return m_services.makeAPI(m_userId);
}

void InputHistoryModel::setBusy(bool busy)
{
    m_busy = busy;
    notify();
}

void InputHistoryModel::fail(const std::exception_ptr& error)
{
    // Message and busy flag both change before the single signal, so a watcher never sees the
    // error while the model still counts as busy.
    m_message = ErrorDescription::localized(error);
    m_busy = false;
    notify();
}

void InputHistoryModel::notify()
{
    emit changed();
}
