#pragma once

#include "core/CancellationToken.h"
#include "core/InputHistoryItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Clipboard;
class InputAPI;
class InputCredentialStore;

// The input history of one user as a list, one row per entry loaded so far in the service's order,
// with the paging cursor, the clear token and the one status line. A first page resets the rows; a
// next page inserts its new entries after the last row; a deletion removes its row.
//
// Every operation runs as a task of its own that holds the model, so a clear or a deletion the user
// started finishes even when the screen has gone; the screen only watches the model's signals, whose
// connections end with it, so no task ever reaches a widget. Each request is made by a client built
// for the user just before it, and the stored session is checked to still be that user's before and
// after every request.
//
// Made with std::make_shared (the tasks share it) and never given a parent; used on the UI thread only.
class InputHistoryModel : public QAbstractListModel, public std::enable_shared_from_this<InputHistoryModel>
{
    Q_OBJECT
public:
    // The roles of a row: the display role is the entry's preview.
    enum Role
    {
        idRole = Qt::UserRole + 1,
        createdAtRole,
    };

    // What the screen needs of the program, handed over by the composition root.
    struct Services
    {
        // A client of the voice-input service for a user.
        std::function<InputAPI(QUuid)> makeAPI;
        // The stored session; every call blocks, so it is read in the background.
        std::shared_ptr<InputCredentialStore> credentialStore;
        std::shared_ptr<Clipboard> clipboard;
    };

    static constexpr int pageSize = 20;
    // The most clear batches one clear sends: a service that never stops answering that entries are
    // left ends the clear as an invalid answer instead of keeping the screen busy forever.
    static constexpr int clearBatchLimit = 1000;

    InputHistoryModel(QUuid userId, Services services);
    ~InputHistoryModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QUuid& userId() const { return m_userId; }
    // The entries loaded so far, in the service's order.
    const QList<InputHistoryItem>& items() const { return m_items; }
    const std::optional<QString>& cursor() const { return m_cursor; }
    bool hasMore() const { return m_hasMore; }
    // The token of the last first page, which a clear must send.
    const std::optional<QString>& clearToken() const { return m_clearToken; }
    // A load, clear or deletion runs.
    bool isBusy() const { return m_busy; }
    // The one status line: the last failure's text, or "Copied".
    const std::optional<QString>& message() const { return m_message; }
    // The entry whose deletion is being confirmed or runs.
    const std::optional<InputHistoryItem>& deleting() const { return m_deleting; }

    // Each starts a task of its own. load, clear and remove return at once, doing nothing, while one
    // of them runs; clear also while no clear token is held.
    //
    // The first page (with `reset`, or without a cursor) replaces the list and the clear token; a
    // next page adds the entries not listed yet.
    void load(bool reset);
    // Clears the whole history in batches, then loads the first page again.
    void clear();
    // Deletes one entry on the service, then from the list; nothing is reloaded.
    void remove(const InputHistoryItem& item);
    // Puts the entry's finished text on the clipboard, cancelling a copy that still runs.
    void startCopy(const InputHistoryItem& item);
    // Cancels the running copy, which then ends without a word.
    void cancelCopy();

    // The clear confirmation may show: not busy, entries listed and a clear token held.
    bool mayClear() const;
    void setDeleting(std::optional<InputHistoryItem> item);

signals:
    // After every change of the state above, the rows' changes included.
    void changed();

private:
    using Self = std::shared_ptr<InputHistoryModel>;

    static QCoro::Task<void> loading(Self self, bool reset);
    static QCoro::Task<void> clearing(Self self);
    static QCoro::Task<void> removing(Self self, InputHistoryItem item);
    static QCoro::Task<void> copying(Self self, InputHistoryItem item, CancellationToken cancel);
    // Throws InputFailure "INPUT_ACCOUNT_CHANGED" when the stored session is not this user's, then a
    // cancellation when `cancel` is cancelled.
    static QCoro::Task<void> verifyAccount(Self self, CancellationToken cancel = {});

    InputAPI api() const;
    // The list of a first page: the rows are reset to `items`.
    void replaceItems(QList<InputHistoryItem> items);
    // The entries of a next page not listed yet, inserted after the last row.
    void appendItems(const QList<InputHistoryItem>& items);
    void removeItem(const QUuid& id);
    void setBusy(bool busy);
    void fail(const std::exception_ptr& error);
    void notify();

    QUuid m_userId;
    Services m_services;
    QList<InputHistoryItem> m_items;
    std::optional<QString> m_cursor;
    bool m_hasMore = false;
    std::optional<QString> m_clearToken;
    bool m_busy = false;
    std::optional<QString> m_message;
    std::optional<InputHistoryItem> m_deleting;
    std::shared_ptr<CancellationSource> m_copy;
};
