#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "platform/Clipboard.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The one borrower of the clipboard. Before its first write it keeps a copy of everything the user
// had there (every item, every format), writes the dictated text, and later puts the copy back, but
// only while the clipboard still holds its own write: what the user or another program copied in
// the meantime is never overwritten.
//
// A second write while a copy is held keeps the first copy, so the user's own contents come back
// after a series of pastes, not the text of an earlier paste.
//
// Lives on the UI thread. One per process, made by the composition root and shared by the delivery
// and the shutdown path.
class PasteboardLease : public QObject
{
    Q_OBJECT
public:
    // From the paste to the delayed restore.
    static constexpr Clock::Duration restoreDelay = std::chrono::seconds(1);

    PasteboardLease(std::shared_ptr<Clipboard> clipboard, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~PasteboardLease() override;

    // Puts the text on the clipboard as plain text; false when the clipboard did not take it (the
    // user's contents have then been put back).
    bool write(const QString& text);
    // Puts the user's contents back when the clipboard still holds the lease's write, and forgets
    // them in any case. Cancels a pending delayed restore.
    void restore();
    // Restores after `restoreDelay`, unless a write or a restore comes first.
    void scheduleRestore();

    // Whether a copy of the user's contents is held.
    bool isHolding() const { return m_original.has_value(); }
    bool isRestorePending() const { return m_restoration.has_value(); }

private:
    void cancelRestoration();
    static QCoro::Task<void> restoreLater(QPointer<PasteboardLease> self, std::shared_ptr<Clock> clock,
                                          CancellationSource pending, QUuid generation);

    std::shared_ptr<Clipboard> m_clipboard;
    std::shared_ptr<Clock> m_clock;
    std::optional<QList<Clipboard::Item>> m_original;
    std::optional<quint64> m_writtenChangeCount;
    std::optional<CancellationSource> m_restoration;
    QUuid m_generation = QUuid::createUuid();
};
