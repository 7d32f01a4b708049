/*
 * Presents the model's entries as day sections in a scrolling page and turns clicks into calls on
 * the model. Each `changed` signal leads to render(), which sets what is visible and enabled, and
 * rebuilds the sections only when the entries differ from those last shown. New rows start without
 * widgets and are measured by one shared pattern row; scrolling, resizing, showing and rebuilding
 * all lead to buildRowsNearView(), which fills in those close to the viewport. Clearing and
 * deleting first pass through a confirmation that does not block. The pattern row has to outlive
 * the rows it measures, which fixes the order of destruction.
 */
#include "ui/dictation/InputHistoryView.h"

#include "core/InputStrings.h"
#include "core/LocalDateText.h"
#include "ui/dictation/InputHistoryCard.h"
#include "ui/dictation/InputHistoryRow.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThinScrollBarStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace {

// Callers wrap their keys in QT_TRANSLATE_NOOP, which marks the literal for translation tools and
// yields the literal itself, so the plain source text arrives here.
QString text(const char* key)
{
    return InputStrings::unbranded(key);
}

// A control centred in the page's width.
QWidget* centred(QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    // Adding the control to this layout also makes `row` its parent, whatever parent it was
    // created with. render() relies on that when it hides a control through parentWidget().
    layout->addWidget(control);
    layout->addStretch(1);
    return row;
}

} // namespace

// The widget tree is complete before any signal is connected, and the closing applyAppearance()
// and render() bring it to the model's present state, as no signal reports what was already there.
InputHistoryView::InputHistoryView(std::shared_ptr<InputHistoryModel> model, QWidget* parent)
    : QScrollArea(parent), m_model(std::move(model))
{
    if (!m_model) {
        throw std::invalid_argument("InputHistoryView needs a model");
    }
    setObjectName(QStringLiteral("inputHistoryView"));
    setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(this);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The page fills the full width; its column is at most 860 wide and centred in it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("inputHistoryPage"));
    auto* across = new QHBoxLayout(page);
    across->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(page);
    m_content->setObjectName(QStringLiteral("inputHistoryContent"));
    m_content->setMaximumWidth(maximumContentWidth);
    // On a page 1000 wide the column stops at 860 and the two stretches take 70 each; on a page
    // 800 wide the column takes everything.
    across->addStretch(0);
    across->addWidget(m_content, 1);
    across->addStretch(0);

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(32, 32, 32, 24);
    column->setSpacing(20);

    m_header = new QWidget(m_content);
    m_header->setObjectName(QStringLiteral("inputHistoryHeader"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    auto* heading = new KitLabel(title(), 28, QFont::DemiBold, KitLabel::Ink::primary, m_header);
    heading->setObjectName(QStringLiteral("inputHistoryTitle"));
    header->addWidget(heading);
    header->addStretch(1);
    m_refresh = new ActionButton(text(QT_TRANSLATE_NOOP("VoiceInputCore", "Refresh")), false, ActionButton::Role::none,
                                 m_header);
    m_refresh->setObjectName(QStringLiteral("inputHistoryRefresh"));
    m_refresh->setSymbol("arrow.clockwise"_symbol);
    m_refresh->setToolTip(m_refresh->text());
    header->addWidget(m_refresh);
    // The trash is drawn in the primary ink, not the destructive colour, though it clears everything:
    // its confirmation names the consequence.
    m_clear = new ActionButton(text(QT_TRANSLATE_NOOP("VoiceInputCore", "Clear all history")), false,
                               ActionButton::Role::none, m_header);
    m_clear->setObjectName(QStringLiteral("inputHistoryClear"));
    m_clear->setSymbol("trash"_symbol);
    m_clear->setToolTip(m_clear->text());
    header->addWidget(m_clear);
    column->addWidget(m_header);

    m_status = new KitLabel(QString(), 13, QFont::Normal, KitLabel::Ink::secondary, m_content);
    m_status->setObjectName(QStringLiteral("inputHistoryStatus"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    m_empty = new QWidget(m_content);
    m_empty->setObjectName(QStringLiteral("inputHistoryEmpty"));
    // The minimum height gives the stretches above and below room to centre the symbol and its
    // text even though the page scrolls.
    m_empty->setMinimumHeight(250);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(18);
    empty->addStretch(1);
    auto* bubble = new SymbolView("text.bubble"_symbol, 38, QSize(48, 44), KitLabel::Ink::secondary, m_empty);
    empty->addWidget(bubble, 0, Qt::AlignHCenter);
    auto* emptyText = new KitLabel(text(QT_TRANSLATE_NOOP("VoiceInputCore", "Your input history will appear here.")),
                                   17, QFont::Medium, KitLabel::Ink::secondary, m_empty);
    emptyText->setObjectName(QStringLiteral("inputHistoryEmptyText"));
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyText->setWordWrap(true);
    empty->addWidget(emptyText);
    empty->addStretch(1);
    column->addWidget(m_empty);

    // Made with the constructor that builds at once, because an unbuilt row could not measure
    // others. It has no parent and sits in no layout, so rebuilding the sections leaves it alone.
    // Its empty entry is only a start: each row puts in its own preview before measuring.
    m_pattern = std::make_unique<InputHistoryRow>(InputHistoryItem{});
    m_sections = new QWidget(m_content);
    m_sections->setObjectName(QStringLiteral("inputHistorySections"));
    m_sectionsLayout = new QVBoxLayout(m_sections);
    m_sectionsLayout->setContentsMargins(0, 0, 0, 0);
    m_sectionsLayout->setSpacing(20);
    column->addWidget(m_sections);

    m_spinner = new ActivitySpinner(ActivitySpinner::Size::regular, m_content);
    m_spinner->setObjectName(QStringLiteral("inputHistorySpinner"));
    column->addWidget(centred(m_spinner, m_content));

    m_loadMore = new ActionButton(text(QT_TRANSLATE_NOOP("VoiceInputCore", "Load more")), false,
                                  ActionButton::Role::none, m_content);
    m_loadMore->setObjectName(QStringLiteral("inputHistoryLoadMore"));
    column->addWidget(centred(m_loadMore, m_content));
    // Takes up the spare height, so that a short list stays at the top of a tall window.
    column->addStretch(1);
    setWidget(page);

    // Rows are built as they come near the viewport: scrolled to, or uncovered by a taller window.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &InputHistoryView::buildRowsNearView);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &InputHistoryView::buildRowsNearView);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_model->load(true); });
    connect(m_clear, &QAbstractButton::clicked, this, &InputHistoryView::requestClear);
    connect(m_loadMore, &QAbstractButton::clicked, this, [this] { m_model->load(false); });
    connect(m_model.get(), &InputHistoryModel::changed, this, &InputHistoryView::render);
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, &InputHistoryView::applyAppearance);
    applyAppearance();
    render();
}

InputHistoryView::~InputHistoryView()
{
    // The model's tasks may run on after the page; from now on they reach no widget.
    disconnect(m_model.get(), nullptr, this, nullptr);
    // Comes after the disconnect, so a change the model reports because of the cancelled copy no
    // longer calls render() on a page being destroyed.
    m_model->cancelCopy();
    // The rows not built yet are measured by the pattern row: they go first, building nothing more.
    disconnect(verticalScrollBar(), nullptr, this, nullptr);
    // Left to the base class, the page would be deleted only after the members, and m_pattern
    // would be gone while unbuilt rows still pointed to it.
    delete takeWidget();
}

QString InputHistoryView::title()
{
    return text(QT_TRANSLATE_NOOP("VoiceInputCore", "Input history"));
}

// Entries at 10 May 23:30, 10 May 09:00 and 9 May 12:00, local time, give two groups: 10 May with
// its two entries in the order they came, then 9 May. The map sorts only the days; within a day
// the order of `items` stands.
QList<InputHistoryView::DayGroup> InputHistoryView::dayGroups(const QList<InputHistoryItem>& items)
{
    // Keyed by day, oldest first; read backwards for newest first.
    QMap<QDate, QList<InputHistoryItem>> days;
    for (const InputHistoryItem& item : items) {
        days[item.createdDate().toLocalTime().date()].append(item);
    }
    QList<DayGroup> groups;
    groups.reserve(days.size());
    // constEnd() refers to no entry, so the step back comes before the read. An empty map has
    // equal ends and gives no groups.
    for (auto day = days.constEnd(); day != days.constBegin();) {
        --day;
        groups.append({day.key(), day.value()});
    }
    return groups;
}

void InputHistoryView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    buildRowsNearView();
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // only a show made by the program, such as switching to this page, loads again.
    if (!event->spontaneous()) {
        m_model->load(true);
    }
}

void InputHistoryView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    buildRowsNearView();
}

void InputHistoryView::hideEvent(QHideEvent* event)
{
    // Minimising the window leaves a running copy alone; leaving the page cancels it.
    if (!event->spontaneous()) {
        m_model->cancelCopy();
    }
    QScrollArea::hideEvent(event);
}

void InputHistoryView::requestClear()
{
    // Checked before the dialog opens, so that no confirmation appears for a clear the model would
    // not allow.
    if (!m_model->mayClear()) {
        return;
    }
    confirm(QStringLiteral("inputHistoryClear"), text(QT_TRANSLATE_NOOP("VoiceInputCore", "Clear all history?")),
            text(QT_TRANSLATE_NOOP("VoiceInputCore",
                                   "This deletes your saved input history across devices. This cannot be undone.")),
            text(QT_TRANSLATE_NOOP("VoiceInputCore", "Clear all history")), [this] { m_model->clear(); });
}

void InputHistoryView::requestDelete(const InputHistoryItem& item)
{
    // The model keeps the entry while the dialog is open. `item` refers to the row's own copy, and
    // the row may be deleted by a rebuild before the button is clicked.
    m_model->setDeleting(item);
    confirm(QStringLiteral("inputHistoryDelete"), text(QT_TRANSLATE_NOOP("VoiceInputCore", "Delete entry?")), QString(),
            text(QT_TRANSLATE_NOOP("VoiceInputCore", "Delete entry")), [this] {
                // The entry the dialog presents is the one deleted.
                if (const auto entry = m_model->deleting()) {
                    m_model->remove(*entry);
                }
            });
}

// Returns as soon as the dialog is open; `action` runs later, from the event loop, and so must not
// capture references to the caller's locals. The dialog is a child of the page and goes with it,
// and with the page as the connection's context no action runs after that.
void InputHistoryView::confirm(const QString& name, const QString& heading, const QString& message,
                               const QString& actionText, std::function<void()> action)
{
    // Window-modal over the page, its title always shown; dismissing it does nothing.
    auto* box = new QMessageBox(QMessageBox::Warning, heading, heading, QMessageBox::NoButton, this);
    box->setObjectName(name + QStringLiteral("Confirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    QPushButton* destructive = box->addButton(actionText, QMessageBox::DestructiveRole);
    destructive->setObjectName(name + QStringLiteral("Action"));
    // Cancel is the default button, so pressing Return as the dialog opens does not destroy
    // anything.
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this,
            [destructive, action = std::move(action)](QAbstractButton* clicked) {
                if (clicked == destructive) {
                    action();
                }
            });
    box->open();
}

// Sets every state from the model afresh, so it can be called at any time and any number of times.
// During a first load the list is empty but busy, and the spinner shows in place of the empty
// text.
void InputHistoryView::render()
{
    const InputHistoryModel& state = *m_model;
    const bool busy = state.isBusy();
    m_header->setEnabled(!busy);
    m_status->setText(state.message().value_or(QString()));
    m_status->setVisible(state.message().has_value());
    m_empty->setVisible(state.items().isEmpty() && !busy);
    // Most state changes, such as busy or the status line, leave the entries as they are; skipping
    // the rebuild then keeps the built rows and the focus within them.
    if (state.items() != m_shownItems) {
        rebuildSections();
    }
    m_sections->setEnabled(!busy);
    m_spinner->setVisible(busy);
    // The spinner's parent is the row made by centred(). Hiding it as well keeps an empty row from
    // taking up height and spacing in the column.
    m_spinner->parentWidget()->setVisible(busy);
    m_loadMore->parentWidget()->setVisible(state.hasMore() && !busy);
}

void InputHistoryView::rebuildSections()
{
    // Taken first, so that the next render() compares against what is on the page and does not
    // rebuild it again.
    m_shownItems = m_model->items();
    // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted. A section takes its card and rows with it.
    while (QLayoutItem* item = m_sectionsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DayGroup& group : dayGroups(m_shownItems)) {
        auto* section = new QWidget(m_sections);
        section->setObjectName(QStringLiteral("inputHistorySection"));
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* day =
            new KitLabel(LocalDateText::mediumDate(group.day), 13, QFont::DemiBold, KitLabel::Ink::secondary, section);
        day->setObjectName(QStringLiteral("inputHistoryDay"));
        column->addWidget(day);
        auto* card = new InputHistoryCard(section);
        for (const InputHistoryItem& item : group.items) {
            auto* row = new InputHistoryRow(item, m_pattern.get(), card);
            connect(row, &InputHistoryRow::copyRequested, this,
                    [this](const InputHistoryItem& entry) { m_model->startCopy(entry); });
            connect(row, &InputHistoryRow::deleteRequested, this, &InputHistoryView::requestDelete);
            card->addRow(row);
        }
        column->addWidget(card);
        m_sectionsLayout->addWidget(section);
        // Shown at once, not at the layout's next turn of the event loop: the list and its state
        // never disagree.
        section->show();
    }
    m_sections->setVisible(!m_shownItems.isEmpty());
    // The page takes its new height now, so that the rows in view are known and built at once.
    QEvent layout(QEvent::LayoutRequest);
    // The scroll area answers a layout request by fitting the page and the scroll bar's range to
    // the new content.
    QCoreApplication::sendEvent(this, &layout);
    // Then the page's layout places its children, giving the cards and rows the positions that
    // buildRowsNearView() reads.
    widget()->layout()->activate();
    buildRowsNearView();
}

void InputHistoryView::buildRowsNearView()
{
    // In viewport coordinates: with a viewport 600 high the band runs from -600 to 1200, so a row
    // starting at 1100 is built and one starting at 1300 waits. The margin has rows ready before
    // they scroll into view.
    const QRect near = viewport()->rect().adjusted(0, -viewport()->height(), 0, viewport()->height());
    for (InputHistoryCard* card : m_sections->findChildren<InputHistoryCard*>()) {
        // Ruling out a whole card spares the test of each of its rows, which matters as this runs
        // on every scroll step.
        if (!QRect(card->mapTo(viewport(), QPoint()), card->size()).intersects(near)) {
            continue;
        }
        for (InputHistoryRow* row : card->rows()) {
            if (!row->isBuilt() && QRect(row->mapTo(viewport(), QPoint()), row->size()).intersects(near)) {
                // Building goes one way: a row scrolled far off keeps its widgets, and later
                // passes skip it.
                row->build();
            }
        }
    }
}

void InputHistoryView::applyAppearance()
{
    // The page stands on the window background and its cards on the text background, in the
    // appearance the kit draws; the cards read theirs as the palette's Base.
    const Appearance appearance = appearanceOf(this);
    // Starts from the current palette, so that roles other than these two keep their colours.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Palette::pageBackground(appearance));
    colours.setColor(QPalette::Base, Palette::surface(appearance));
    setPalette(colours);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    // QScrollArea::setWidget() turns the page's own background filling on; it is turned off so
    // that the viewport's colour shows through. This has to run after setWidget().
    widget()->setAutoFillBackground(false);
    viewport()->update();
}
