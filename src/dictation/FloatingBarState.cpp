/*
 * Decides whether the floating bar is shown, expanded or collapsed. Hover, popover and menu calls
 * feed a few flags; expanding happens at once, while collapsing waits in a cancellable coroutine
 * that checks those flags again when it wakes. The collapsed state is derived from the dictation
 * phase and the expansion, and refreshCollapsed recomputes it when either changes.
 */
#include "dictation/FloatingBarState.h"

#include "core/UserDefaults.h"
#include "dictation/AppModel.h"
#include "dictation/DictationSession.h"
#include "translation/TranslationModel.h"

#include <QPointer>
#include <QSettings>

FloatingBarState::FloatingBarState(AppModel& model, const DictationSession& dictation)
    : QObject(&model), m_model(model), m_dictation(dictation)
{
    // Read into the field directly: the setter would write it back.
    m_showBar = UserDefaults::boolean(*model.m_services.settings, AppModel::showBarKey).value_or(true);
    refreshCollapsed();
    connect(&dictation, &DictationSession::phaseChanged, this, &FloatingBarState::refreshCollapsed);
    connect(&model, &AppModel::presentationChanged, this, &FloatingBarState::presentationChanged);
}

FloatingBarState::~FloatingBarState()
{
    cancelBarCollapse();
}

void FloatingBarState::setShowBar(bool show)
{
    // Written even when the value is unchanged, which stores the default explicitly; only the
    // showBarChanged signal depends on a real change.
    m_model.m_services.settings->setValue(AppModel::showBarKey.toString(), show);
    if (m_showBar != show) {
        m_showBar = show;
        emit showBarChanged();
    }
    emit m_model.presentationChanged();
}

bool FloatingBarState::barVisible() const
{
    // A running dictation overrides a hidden bar: with showBar false and a busy phase the bar
    // appears, provided the other conditions hold.
    return m_model.account()->userID().has_value() && !m_model.m_productJourney.has_value() &&
           !m_model.m_inputJourney.has_value() && m_model.inputGuideCompleted() &&
           (m_showBar || isBusy(m_dictation.phase())) && !m_model.translations().isActive();
}

void FloatingBarState::setFloatingBarExpanded(bool expanded)
{
    if (m_floatingBarExpanded == expanded) {
        return;
    }
    m_floatingBarExpanded = expanded;
    // The collapse follows first, so that a view hearing either signal reads both values new.
    refreshCollapsed();
    emit floatingBarExpandedChanged();
}

void FloatingBarState::refreshCollapsed()
{
    const DictationPhase phase = m_dictation.phase();
    const bool collapsed =
        (phase == DictationPhase::idle || phase == DictationPhase::delivered) && !m_floatingBarExpanded;
    if (m_barCollapsed == collapsed) {
        return;
    }
    m_barCollapsed = collapsed;
    emit barCollapsedChanged();
}

// Entering expands at once and drops a waiting collapse. Leaving starts a new 240 ms wait, unless
// a menu or the popover still holds the bar open.
void FloatingBarState::setBarHovered(bool hovering)
{
    m_barHovered = hovering;
    cancelBarCollapse();
    if (hovering) {
        if (!m_floatingBarExpanded) {
            setFloatingBarExpanded(true);
            emit m_model.presentationChanged();
        }
        return;
    }
    if (!m_barMenus.isEmpty() || m_barPopoverPresented) {
        return;
    }
    CancellationSource collapse;
    m_barCollapse = collapse;
    auto collapsing = collapseBarLater(collapse.token());
    Q_UNUSED(collapsing);
}

void FloatingBarState::setBarPopoverPresented(bool presented)
{
    m_barPopoverPresented = presented;
    if (!presented) {
        // Replays the last hover state: if the pointer left while the popover was open, the
        // collapse wait starts now.
        setBarHovered(m_barHovered);
        return;
    }
    cancelBarCollapse();
    if (!m_floatingBarExpanded) {
        setFloatingBarExpanded(true);
        emit m_model.presentationChanged();
    }
}

void FloatingBarState::barMenuOpened(quintptr menu)
{
    // A menu counts only when the pointer is on the bar or another bar menu is already open;
    // others are not taken for the bar's own.
    if (!m_barHovered && m_barMenus.isEmpty()) {
        return;
    }
    m_barMenus.insert(menu);
    cancelBarCollapse();
}

bool FloatingBarState::barMenuClosed(quintptr menu)
{
    return m_barMenus.remove(menu);
}

void FloatingBarState::cancelBarCollapse()
{
    if (m_barCollapse) {
        m_barCollapse->cancel();
        m_barCollapse.reset();
    }
}

QCoro::Task<void> FloatingBarState::collapseBarLater(CancellationToken token)
{
    const QPointer<FloatingBarState> self(this);
    const std::shared_ptr<Clock> clock = m_model.m_services.clock;
    try {
        auto sleeping = clock->sleepFor(barCollapseDelay, token);
        co_await sleeping;
    } catch (...) {
        co_return;
    }
    // The state may have changed during the wait, so each reason to stay open is tested again. The
    // null check on self comes first, before any member is read.
    if (!self || token.isCancelled() || m_barHovered || !m_barMenus.isEmpty() || m_barPopoverPresented ||
        !m_floatingBarExpanded) {
        co_return;
    }
    m_barCollapse.reset();
    setFloatingBarExpanded(false);
    emit m_model.presentationChanged();
}
