/*
 * A tap, from the mouse or the keyboard, only asks the model's preferences to toggle a language;
 * the view changes nothing by itself at that point. The preferences' cacheChanged signal then
 * leads to refresh(), which rewrites the counter and the mirrored selection, while the delegate
 * asks isChosen() as it paints. The search runs apart from this: it hides rows without removing
 * them, so a row number means the same language in m_tags and m_items for as long as the view
 * lives.
 */
#include "ui/main/InputLanguageHintsView.h"

#include "core/InputLanguages.h"
#include "core/InputStrings.h"
#include "core/InputTargetLanguages.h"
#include "dictation/AppModel.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/ThinScrollBarStyle.h"
#include "ui/main/LanguageHintDelegate.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

constexpr qreal inputLanguageHintsViewCalloutPixels = 12;

// Read from the cache at each use, so the view holds no copy of the choices that could fall
// behind.
const QStringList& hints(const AppModel& model)
{
    return model.preferences()->cache().preferences.preferences.inputLanguageHints;
}

} // namespace

InputLanguageHintsView::InputLanguageHintsView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_tags(InputLanguages::interfaceTags())
{
    setObjectName(QStringLiteral("inputLanguageHints"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    m_detail = new KitLabel(InputStrings::autoDetectedDetail(), inputLanguageHintsViewCalloutPixels, QFont::Normal,
                            KitLabel::Ink::secondary, this);
    m_detail->setObjectName(QStringLiteral("inputLanguageHintsDetail"));
    header->addWidget(m_detail);
    header->addStretch(1);
    m_counter =
        new KitLabel(QString(), inputLanguageHintsViewCalloutPixels, QFont::Normal, KitLabel::Ink::secondary, this);
    m_counter->setObjectName(QStringLiteral("inputLanguageHintsCount"));
    QFont digits = m_counter->font();
    digits.setStyleHint(QFont::Monospace);
    m_counter->setFont(digits);
    header->addWidget(m_counter);
    column->addLayout(header);

    m_searchField = new SearchField(/*autofocus*/ false, this);
    m_searchField->setObjectName(QStringLiteral("inputLanguageHintsSearch"));
    connect(m_searchField, &SearchField::textChanged, this, &InputLanguageHintsView::setSearch);
    column->addWidget(m_searchField);

    m_items = new QStandardItemModel(this);
    // as_const keeps the loop from detaching the implicitly shared list. Rows are appended in the
    // order of m_tags, which setSearch() and refresh() rely on when they use an index of one as a
    // row of the other.
    for (const QString& tag : std::as_const(m_tags)) {
        auto* item = new QStandardItem(InputLanguages::displayName(tag));
        item->setData(tag, LanguageHintDelegate::tagRole);
        item->setEditable(false);
        m_items->appendRow(item);
    }
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("inputLanguageHintsList"));
    m_list->setAccessibleName(InputStrings::frequentInputLanguages());
    m_list->setModel(m_items);
    // The delegate gets a question to ask instead of a list of choices, so a repaint is enough to
    // show a change. It belongs to the list, and the list to this view, which keeps the captured
    // pointer within the view's lifetime.
    m_delegate = new LanguageHintDelegate([this](const QString& tag) { return isChosen(tag); }, m_list);
    m_list->setItemDelegate(m_delegate);
    // Lets the list measure one row and reuse the result; this holds because the delegate's size
    // hint does not depend on the index.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(m_list);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The user's clicks choose through the model; the selection only mirrors the chosen rows, so that
    // assistive technologies read them as selected.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    KitPainting::inkStockControls(m_list);
    connect(m_list, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { tap(index.data(LanguageHintDelegate::tagRole).toString()); });
    // Space and Return choose or drop the current row, as a click does.
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);

    // The counter was created empty and no row is selected yet, so the first refresh() has to be
    // called by hand.
    connect(m_model.preferences(), &PreferencesEditor::cacheChanged, this, &InputLanguageHintsView::refresh);
    refresh();
}

void InputLanguageHintsView::setSearch(const QString& search)
{
    if (m_search == search) {
        return;
    }
    // Stored before the field is touched: setText() can emit textChanged, which comes back here
    // and must find the new value to stop at the check above. When the user types, the field
    // already holds the text and is left alone.
    m_search = search;
    if (m_searchField->text() != search) {
        m_searchField->setText(search);
    }
    // Hiding a row does not move the current index, so the current row may be one the search has
    // hidden; eventFilter() checks for that.
    for (int row = 0; row < m_tags.size(); ++row) {
        m_list->setRowHidden(row, !InputLanguages::matches(m_tags.at(row), search));
    }
}

bool InputLanguageHintsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool toggles = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const QModelIndex current = m_list->currentIndex();
        // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out before
        // asking for no modifiers: keypad Enter toggles, Shift+Space goes on to the list. A hidden
        // current row is ignored, as the user could not see what was being toggled.
        if (toggles && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && current.isValid() &&
            !m_list->isRowHidden(current.row())) {
            tap(current.data(LanguageHintDelegate::tagRole).toString());
            // Consumes the key, so the list does not handle the same press as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool InputLanguageHintsView::isChosen(const QString& tag) const
{
    return hints(m_model).contains(tag);
}

QString InputLanguageHintsView::counterText() const
{
    // The 3 is a literal, separate from hintLimit.
    return QString::number(hints(m_model).size()) + QStringLiteral("/3");
}

bool InputLanguageHintsView::showingLimit() const
{
    // The alert deletes itself on closing, which clears the QPointer; the visibility test covers
    // an alert that is closed but not yet destroyed.
    return m_limit && m_limit->isVisible();
}

void InputLanguageHintsView::tap(const QString& tag)
{
    // Only additions are limited. With three chosen, a fourth tag meets 3 >= 3 and is refused,
    // while a chosen tag skips the test and can still be dropped.
    if (!isChosen(tag) && hints(m_model).size() >= hintLimit) {
        // One alert is enough: a further refused tap while it shows does not stack another.
        if (showingLimit()) {
            return;
        }
        m_limit = new QMessageBox(QMessageBox::NoIcon, InputStrings::languageLimit(), InputStrings::languageLimit(),
                                  QMessageBox::NoButton, this);
        m_limit->setObjectName(QStringLiteral("inputLanguageLimit"));
        m_limit->setTextFormat(Qt::PlainText);
        QPushButton* done = m_limit->addButton(InputTargetLanguages::done(), QMessageBox::RejectRole);
        m_limit->setEscapeButton(done);
        m_limit->setDefaultButton(done);
        m_limit->setWindowModality(Qt::WindowModal);
        m_limit->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once without a nested event loop, so the box has to live on the heap
        // and outlast this call.
        m_limit->open();
        return;
    }
    // The returned value is deliberately dropped: the view is redrawn by cacheChanged, not by
    // anything this call gives back.
    auto toggling = m_model.preferences()->toggleInputLanguageHint(tag);
    Q_UNUSED(toggling);
}

void InputLanguageHintsView::refresh()
{
    m_counter->setText(counterText());
    QItemSelection chosen;
    for (int row = 0; row < m_tags.size(); ++row) {
        if (isChosen(m_tags.at(row))) {
            const QModelIndex index = m_items->index(row, 0);
            chosen.select(index, index);
        }
    }
    // ClearAndSelect replaces the whole selection in one step, so a dropped language loses its
    // selected state too. NoSelection stops only the user's own selecting, not this call on the
    // selection model.
    m_list->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    // The check marks come from isChosen() and not from the selection, so the rows are repainted
    // explicitly.
    m_list->viewport()->update();
}
