#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"

#include <QObject>
#include <QSet>
#include <qcoro/qcorotask.h>

#include <optional>

class AppModel;
class DictationSession;

// What the floating bar shows of itself: whether it is wanted ("showBar"), on screen, opened by the
// pointer, a popover or a menu, and drawn collapsed. The bar's own hover tracking, popover and menus
// drive it; the central model's presentationChanged, which the shell follows to place and show the
// bar, is relayed here as the notification of `barVisible`.
//
// Owned by the central model, on the UI thread.
class FloatingBarState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool floatingBarExpanded READ floatingBarExpanded NOTIFY floatingBarExpandedChanged)
    Q_PROPERTY(bool barCollapsed READ barCollapsed NOTIFY barCollapsedChanged)
    Q_PROPERTY(bool showBar READ showBar WRITE setShowBar NOTIFY showBarChanged)
    Q_PROPERTY(bool barVisible READ barVisible NOTIFY presentationChanged)

public:
    // The floating bar collapses this long after the pointer has left it.
    static constexpr Clock::Duration barCollapseDelay = std::chrono::milliseconds(240);

    // Reads "showBar" from the model's settings.
    FloatingBarState(AppModel& model, const DictationSession& dictation);
    ~FloatingBarState() override;

    // Opened by the pointer, its popover or one of its menus.
    bool floatingBarExpanded() const { return m_floatingBarExpanded; }
    // Drawn collapsed: idle or delivered, and not expanded.
    bool barCollapsed() const { return m_barCollapsed; }
    // Persisted under "showBar".
    bool showBar() const { return m_showBar; }
    void setShowBar(bool show);
    // On screen: signed in, no tour and no guide, the guide completed once, the bar wanted (or a
    // dictation running), and no translation session active.
    bool barVisible() const;

    bool barHovered() const { return m_barHovered; }
    bool barPopoverPresented() const { return m_barPopoverPresented; }
    void setBarHovered(bool hovering);
    void setBarPopoverPresented(bool presented);
    void barMenuOpened(quintptr menu);
    // A bar menu has stopped tracking; true when it was one of the open bar menus.
    bool barMenuClosed(quintptr menu);

signals:
    void floatingBarExpandedChanged();
    void barCollapsedChanged();
    void showBarChanged();
    // The model's presentationChanged: anything that decides the bar's size or visibility may have
    // changed.
    void presentationChanged();

private:
    void setFloatingBarExpanded(bool expanded);
    void refreshCollapsed();
    void cancelBarCollapse();
    QCoro::Task<void> collapseBarLater(CancellationToken token);

    AppModel& m_model;
    const DictationSession& m_dictation;
    bool m_showBar = true;
    bool m_floatingBarExpanded = false;
    bool m_barCollapsed = true;
    bool m_barPopoverPresented = false;
    bool m_barHovered = false;
    QSet<quintptr> m_barMenus;
    std::optional<CancellationSource> m_barCollapse;
};
