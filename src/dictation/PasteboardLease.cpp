#include "dictation/PasteboardLease.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcLease, "app.quibrel.dictation.pasteboard")

} // namespace

PasteboardLease::PasteboardLease(std::shared_ptr<Clipboard> clipboard, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), m_clipboard(std::move(clipboard)), m_clock(std::move(clock))
{
}

PasteboardLease::~PasteboardLease()
{
    cancelRestoration();
}

bool PasteboardLease::write(const QString& text)
{
    cancelRestoration();
    m_generation = QUuid::createUuid();
    const bool holdsCurrent = m_original && m_writtenChangeCount && m_clipboard->changeCount() == *m_writtenChangeCount;
    if (!holdsCurrent) {
        m_original = m_clipboard->items();
    }
    if (!m_clipboard->setText(text)) {
        // Whatever the failed write left there is ours to replace with the user's contents.
        qCWarning(lcLease) << "The clipboard did not take the dictated text";
        m_writtenChangeCount = m_clipboard->changeCount();
        restore();
        return false;
    }
    m_writtenChangeCount = m_clipboard->changeCount();
    return true;
}

void PasteboardLease::restore()
{
    cancelRestoration();
    if (m_original && m_writtenChangeCount && m_clipboard->changeCount() == *m_writtenChangeCount) {
        m_clipboard->setItems(*m_original);
    }
    m_original.reset();
    m_writtenChangeCount.reset();
}

void PasteboardLease::scheduleRestore()
{
    cancelRestoration();
    CancellationSource pending;
    m_restoration = pending;
    restoreLater(QPointer<PasteboardLease>(this), m_clock, pending, m_generation);
}

void PasteboardLease::cancelRestoration()
{
    if (m_restoration) {
        m_restoration->cancel();
        m_restoration.reset();
    }
}

QCoro::Task<void> PasteboardLease::restoreLater(QPointer<PasteboardLease> self, std::shared_ptr<Clock> clock,
                                                CancellationSource pending, QUuid generation)
{
    try {
        auto waiting = clock->sleepFor(restoreDelay, pending.token());
        co_await std::move(waiting);
    } catch (...) {
        // Cancelled by a newer write or a restore.
        co_return;
    }
    if (!self || pending.isCancelled() || self->m_generation != generation) {
        co_return;
    }
    self->restore();
}
