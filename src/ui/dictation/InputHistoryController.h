#pragma once

#include "core/CancellationToken.h"
#include "core/InputHistoryItem.h"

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

// The state and the operations of the input history screen for one user: the entries loaded so
// far, the paging cursor, the clear token and the one status line. Every operation runs as a task of
// its own that holds the controller, so a clear or a deletion the user started finishes even when the
// screen has gone; the screen only watches `changed`, which it clears when it goes, so no task ever
// reaches a widget. Each request is made by a client built for the user just before it, and the
// stored session is checked to still be that user's before and after every request.
//
// Made with std::make_shared (the tasks share it); used on the UI thread only.
class InputHistoryController : public std::enable_shared_from_this<InputHistoryController>
{
public:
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

    InputHistoryController(QUuid userId, Services services);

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

    // Called on the UI thread after every change of the state above.
    std::function<void()> changed;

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

private:
    using Self = std::shared_ptr<InputHistoryController>;

    static QCoro::Task<void> loading(Self self, bool reset);
    static QCoro::Task<void> clearing(Self self);
    static QCoro::Task<void> removing(Self self, InputHistoryItem item);
    static QCoro::Task<void> copying(Self self, InputHistoryItem item, CancellationToken cancel);
    // Throws InputFailure "INPUT_ACCOUNT_CHANGED" when the stored session is not this user's, then a
    // cancellation when `cancel` is cancelled.
    static QCoro::Task<void> verifyAccount(Self self, CancellationToken cancel = {});

    InputAPI api() const;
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
