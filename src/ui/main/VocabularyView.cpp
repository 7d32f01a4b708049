/*
 * Runs a page that is either the dictionary or the snippets, fixed at construction. Entries are
 * read afresh from the model's cache whenever they are needed; a change of cache or user leads to
 * refresh(), which picks what is visible. Typed text and the open flag go through setters that
 * return early on an equal value and otherwise call changed(), which updates the sheet and then
 * tells listeners. Saving and deleting run as coroutines that may outlive the page, so they hold
 * it by QPointer and look again after waiting.
 */
#include "ui/main/VocabularyView.h"

#include "dictation/AppModel.h"
#include "store/InputCache.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/EmptyContent.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/SearchContainment.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/Symbols.h"
#include "ui/main/VocabularyList.h"
#include "ui/main/VocabularySheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int contentSpacing = 8;
constexpr int contentPadding = 24;

QString vocabularyViewText(const char* source)
{
    return QCoreApplication::translate("VocabularyView", source);
}

// A centred column for a state that stands in for the list: 8 apart, 24 above and below.
QVBoxLayout* centredColumn(QWidget* widget)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, contentPadding, 0, contentPadding);
    column->setSpacing(contentSpacing);
    return column;
}

} // namespace

VocabularyView::VocabularyView(AppModel& model, bool dictionary, QWidget* parent)
    : QWidget(parent), m_model(model), m_dictionary(dictionary)
{
    setObjectName(dictionary ? QStringLiteral("dictionaryPage") : QStringLiteral("snippetsPage"));
    KitPainting::inkStockControls(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_heading = new PageHeading(title(), QString(), this);
    m_heading->setObjectName(QStringLiteral("vocabularyHeading"));
    header->addWidget(m_heading, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_headerAdd = new ActionButton(addTitle(), /*prominent*/ true, ActionButton::Role::none, this);
    m_headerAdd->setObjectName(QStringLiteral("addVocabulary"));
    m_headerAdd->setAccessibleName(addTitle());
    m_headerAdd->setLeadingSymbol("plus"_symbol);
    connect(m_headerAdd, &QAbstractButton::clicked, this, [this] { setAdding(true); });
    header->addWidget(m_headerAdd, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_searchField = new SearchField(/*autofocus*/ false, this);
    m_searchField->setObjectName(QStringLiteral("vocabularySearch"));
    m_searchField->setMaximumWidth(searchWidth);
    // Typing and setSearch meet here: setSearch may write the field, and a signal from that write
    // returns to setSearch with the text it has already stored.
    connect(m_searchField, &SearchField::textChanged, this, &VocabularyView::setSearch);
    column->addWidget(m_searchField);

    // The empty state, the no-match state and the list are all made up front in one column;
    // refresh() shows exactly one of them.
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("vocabularyEmpty"));
    auto* emptyColumn = centredColumn(m_empty);
    if (dictionary) {
        emptyColumn->addWidget(
            new EmptyContent("character.book.closed"_symbol, vocabularyViewText("Your words, understood."),
                             vocabularyViewText("Add names and terms you want Quibrel to get right."), m_empty));
    } else {
        emptyColumn->addWidget(
            new EmptyContent("text.quote"_symbol, vocabularyViewText("A few words. A whole message."),
                             vocabularyViewText("Turn a spoken phrase into text you use often."), m_empty));
    }
    const QString firstTitle =
        dictionary ? vocabularyViewText("Add your first word") : vocabularyViewText("Add your first shortcut");
    m_firstAdd = new ActionButton(firstTitle, /*prominent*/ true, ActionButton::Role::none, m_empty);
    // The same name as the header's button. The two are not shown together: the header's needs
    // entries, this one sits in the state without any.
    m_firstAdd->setObjectName(QStringLiteral("addVocabulary"));
    m_firstAdd->setAccessibleName(firstTitle);
    connect(m_firstAdd, &QAbstractButton::clicked, this, [this] { setAdding(true); });
    emptyColumn->addWidget(m_firstAdd, 0, Qt::AlignHCenter);
    column->addWidget(m_empty);

    m_noMatches = new QWidget(this);
    m_noMatches->setObjectName(QStringLiteral("vocabularyNoMatches"));
    auto* noMatchColumn = centredColumn(m_noMatches);
    noMatchColumn->addWidget(
        new EmptyContent("magnifyingglass"_symbol, vocabularyViewText("No matching entries"), QString(), m_noMatches));
    m_clearSearch = new ActionButton(vocabularyViewText("Clear search"), /*prominent*/ false, ActionButton::Role::none,
                                     m_noMatches);
    m_clearSearch->setObjectName(QStringLiteral("vocabularyClearSearch"));
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { setSearch(QString()); });
    noMatchColumn->addWidget(m_clearSearch, 0, Qt::AlignHCenter);
    column->addWidget(m_noMatches);

    m_list = new VocabularyList(*this, this);
    column->addWidget(m_list);

    connect(m_model.preferences(), &PreferencesEditor::cacheChanged, this, &VocabularyView::refresh);
    // Signing in or out changes which buttons work, even if the cache stays as it is.
    connect(m_model.account(), &AccountSession::userIDChanged, this, &VocabularyView::refresh);
    // Only the sheet shows the message, so the page and its list need no refresh.
    connect(&m_model, &AppModel::messageChanged, this, [this] {
        if (m_sheet) {
            m_sheet->refresh();
        }
    });
    // Comes last because it uses the buttons, the field, the state widgets and the list made
    // above.
    refresh();
}

VocabularyView::~VocabularyView() = default;

QString VocabularyView::title() const
{
    // The interface says "shortcut" where the code says snippet.
    return m_dictionary ? vocabularyViewText("Dictionary") : vocabularyViewText("Shortcuts");
}

QString VocabularyView::addTitle() const
{
    return m_dictionary ? vocabularyViewText("Add word") : vocabularyViewText("Add shortcut");
}

void VocabularyView::setTerm(const QString& term)
{
    // The early return ends the circle of setter, changed(), the sheet's refresh and the field's
    // own signal.
    if (m_term == term) {
        return;
    }
    m_term = term;
    changed();
}

void VocabularyView::setExpansion(const QString& expansion)
{
    if (m_expansion == expansion) {
        return;
    }
    m_expansion = expansion;
    changed();
}

void VocabularyView::setSearch(const QString& search)
{
    if (m_search == search) {
        return;
    }
    // Stored before the field is written, so that a nested call from the field's signal finds an
    // equal value and does not refresh a second time.
    m_search = search;
    if (m_searchField->text() != search) {
        m_searchField->setText(search);
    }
    refresh();
    changed();
}

void VocabularyView::setAdding(bool adding)
{
    if (m_adding == adding) {
        return;
    }
    // Set before the sheet is opened or closed: done() emits finished at once, which calls
    // setAdding(false) again, and that call must find the flag already cleared.
    m_adding = adding;
    if (adding) {
        if (!m_sheet) {
            // Made once with the page as parent and then reused, so finished is connected a single
            // time.
            m_sheet = new VocabularySheet(*this);
            connect(m_sheet, &QDialog::finished, this, &VocabularyView::sheetFinished);
        }
        m_sheet->refresh();
        m_sheet->open();
    } else if (m_sheet && m_sheet->isVisible()) {
        // Reached when the page closes the sheet, as after "Cancel" or a save. After Escape the
        // dialog is already hidden when finished arrives, so only the flag is left to change.
        m_sheet->done(QDialog::Rejected);
    }
    changed();
}

void VocabularyView::sheetFinished()
{
    // Escape or the window's close: the typed text stays for the next opening.
    setAdding(false);
}

// Brings both kinds of cache entry into one row type. A word gets an empty detail; the revision is
// carried along because a deletion passes it to the model.
QList<VocabularyView::Entry> VocabularyView::entries(const InputCache& cache, bool dictionary)
{
    QList<Entry> entries;
    if (dictionary) {
        entries.reserve(cache.dictionary.size());
        for (const DictionaryEntry& word : cache.dictionary) {
            entries.append({word.id, word.term, QString(), word.revision});
        }
    } else {
        entries.reserve(cache.snippets.size());
        for (const InputSnippet& snippet : cache.snippets) {
            entries.append({snippet.id, snippet.trigger, snippet.expansion, snippet.revision});
        }
    }
    return entries;
}

QList<VocabularyView::Entry> VocabularyView::currentEntries() const
{
    return entries(m_model.preferences()->cache(), m_dictionary);
}

QList<VocabularyView::Entry> VocabularyView::filteredEntries() const
{
    QList<Entry> kept = currentEntries();
    if (m_search.isEmpty()) {
        return kept;
    }
    // Built once and used for every entry of the pass; matches() applies the same test to a single
    // key.
    SearchContainment containment(m_search);
    kept.removeIf([&containment](const Entry& entry) { return !containment.foundIn(entry.key); });
    return kept;
}

bool VocabularyView::matches(const QString& key, const QString& search)
{
    if (search.isEmpty()) {
        return true;
    }
    return SearchContainment(search).foundIn(key);
}

bool VocabularyView::isSignedIn() const
{
    return m_model.account()->userID().has_value();
}

// For a snippet, the term "my sign off" with a text of two spaces gives false; for a word the term
// alone decides. A running save is not considered here, add() checks that itself.
bool VocabularyView::canAdd() const
{
    if (!isSignedIn() || m_term.trimmed().isEmpty()) {
        return false;
    }
    return m_dictionary || !m_expansion.trimmed().isEmpty();
}

void VocabularyView::add()
{
    // Checked again here because Return in the term field calls add() directly, without asking
    // whether the button is enabled.
    if (!isSignedIn() || m_term.trimmed().isEmpty() || m_saving) {
        return;
    }
    if (!m_dictionary && m_expansion.trimmed().isEmpty()) {
        return;
    }
    // Return and "Add" together start one save, not two.
    m_saving = true;
    // The coroutine gets copies of the texts, so typing during the save does not change what is
    // saved. Dropping the returned task does not stop it.
    runAdd(this, m_dictionary, m_term, m_expansion);
}

// Static, with the page as a QPointer, because the page can be destroyed while the save is
// awaited. Until the first co_await it still runs inside add(), so self can be used without a
// check.
QCoro::Task<void> VocabularyView::runAdd(QPointer<VocabularyView> self, bool dictionary, QString term,
                                         QString expansion)
{
    AppModel& model = self->m_model;
    const QPointer<AppModel> guard(&model);
    bool saved = false;
    if (dictionary) {
        auto saving = model.preferences()->saveDictionaryEntry(term);
        saved = co_await saving;
    } else {
        auto saving = model.preferences()->saveSnippet(term, expansion);
        saved = co_await saving;
    }
    // Either object may have gone during the wait, and both pointers then read null.
    if (!self || !guard) {
        co_return;
    }
    // Released for success and refusal alike, or a refused entry could not be tried again.
    self->m_saving = false;
    if (!saved) {
        // The model's message says why; the sheet stays open with what was typed.
        self->changed();
        co_return;
    }
    // Cleared directly rather than through the setters, which would refresh the sheet and signal
    // once for each text.
    self->m_term.clear();
    self->m_expansion.clear();
    self->setAdding(false);
    // Needed when the sheet was closed during the save: setAdding(false) then returns early and
    // nothing else would announce the cleared texts.
    self->changed();
}

void VocabularyView::deleteEntry(const Entry& entry)
{
    if (!isSignedIn() || m_deleting.contains(entry.id)) {
        return;
    }
    // Marked before the list is refreshed, so that the refresh already sees the deletion as
    // pending. The mark also turns away a second request for the same id.
    m_deleting.insert(entry.id);
    m_list->refresh();
    runDeletion(this, entry, m_dictionary);
}

// Takes the entry by value, since a row and its copy may be replaced while the model is answering.
QCoro::Task<void> VocabularyView::runDeletion(QPointer<VocabularyView> self, Entry entry, bool dictionary)
{
    const QPointer<AppModel> model(&self->m_model);
    auto deleting = model->preferences()->deleteVocabularyEntry(entry.id, entry.revision, dictionary);
    co_await deleting;
    if (!self || !model) {
        co_return;
    }
    // The mark goes whatever the answer was: if the entry is still there after a refusal, its
    // button works again.
    self->m_deleting.remove(entry.id);
    self->m_list->refresh();
}

// Decides visibility from two questions, whether there are entries and whether the search keeps
// some. With three entries and a search that fits none, the header button and the search field
// stay and the no-match state replaces the list; with no entries at all, only the heading and the
// empty state remain.
void VocabularyView::refresh()
{
    const bool hasEntries = !currentEntries().isEmpty();
    const bool hasMatches = !filteredEntries().isEmpty();
    const bool signedIn = isSignedIn();
    m_headerAdd->setVisible(hasEntries);
    m_headerAdd->setEnabled(signedIn);
    m_firstAdd->setEnabled(signedIn);
    m_searchField->setVisible(hasEntries);
    m_empty->setVisible(!hasEntries);
    m_noMatches->setVisible(hasEntries && !hasMatches);
    m_list->setVisible(hasMatches);
    m_list->refresh();
    if (m_sheet) {
        m_sheet->refresh();
    }
}

// The sheet is brought up to date before the signal, so listeners find it matching the page. The
// list is left alone; a change that affects it must also call refresh(), as setSearch does.
void VocabularyView::changed()
{
    if (m_sheet) {
        m_sheet->refresh();
    }
    emit stateChanged();
}
