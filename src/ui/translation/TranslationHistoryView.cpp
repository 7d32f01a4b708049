/*
 * Holds a filtered copy of the model's records and shows the list, the empty-history message or
 * the no-match message for it. New records or a new search text go through refilter, which ends in
 * refresh; a change of the model's state needs refresh alone. Opening, renaming and deleting are
 * passed to the model, and the list follows when the model reports changed records. The model is
 * held by a weak pointer, so it is tested before use.
 */
#include "ui/translation/TranslationHistoryView.h"

#include "translation/TranslationModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/ContextHelp.h"
#include "ui/kit/EmptyContent.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/SearchContainment.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/TranslationHistoryList.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <utility>

TranslationHistoryView::TranslationHistoryView(TranslationModel* model, std::function<void()> open, QWidget* parent)
    : QWidget(parent), m_model(model), m_open(std::move(open))
{
    setObjectName(QStringLiteral("history"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* heading = new PageHeading(tr("History"), QString(), this);
    heading->setObjectName(QStringLiteral("history-heading"));
    header->addWidget(heading, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* help = new ContextHelp(
        tr("Saved on this computer, separately for each account. Voice-input dictations are not saved here."), this);
    help->setObjectName(QStringLiteral("history-help"));
    header->addWidget(help, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_searchField = new SearchField(false, this);
    m_searchField->setObjectName(QStringLiteral("history-search"));
    m_searchField->setFixedWidth(searchWidth);
    column->addWidget(m_searchField, 0, Qt::AlignLeading);

    m_list = new TranslationHistoryList(this);
    column->addWidget(m_list);

    m_emptyHistory = new EmptyContent("clock"_symbol, tr("Your translations, in one place."),
                                      tr("Completed translations will appear here."), this);
    m_emptyHistory->setObjectName(QStringLiteral("history-empty"));
    column->addWidget(m_emptyHistory);

    m_noMatch = new QWidget(this);
    m_noMatch->setObjectName(QStringLiteral("history-no-match"));
    auto* noMatch = new QVBoxLayout(m_noMatch);
    noMatch->setContentsMargins(0, 0, 0, 0);
    noMatch->setSpacing(0);
    noMatch->addWidget(new EmptyContent("magnifyingglass"_symbol, tr("No matching entries"), QString(), m_noMatch));
    m_clearSearch = new ActionButton(tr("Clear search"), false, ActionButton::Role::none, m_noMatch);
    m_clearSearch->setObjectName(QStringLiteral("history-clear-search"));
    noMatch->addWidget(m_clearSearch, 0, Qt::AlignHCenter);
    column->addWidget(m_noMatch);
    column->addStretch(1);

    connect(m_searchField, &SearchField::textChanged, this, &TranslationHistoryView::setSearch);
    // Goes through setSearch, so the field is emptied together with the filter.
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { setSearch(QString()); });
    connect(m_list, &TranslationHistoryList::openRequested, this, [this](const TranslationRecord& record) {
        if (!m_model) {
            return;
        }
        m_model->openRecord(record);
        if (m_open) {
            // A copy: the host may leave the page from here.
            const std::function<void()> open = m_open;
            // Nothing of the page is touched after this call, since the page may be gone by then.
            open();
        }
    });
    connect(m_list, &TranslationHistoryList::renameRequested, this, &TranslationHistoryView::startRename);
    connect(m_list, &TranslationHistoryList::deleteRequested, this, [this](const QUuid& id) {
        if (m_model) {
            m_model->deleteRecord(id);
        }
    });
    if (m_model) {
        connect(m_model, &TranslationModel::recordsChanged, this, &TranslationHistoryView::refilter);
        connect(m_model, &TranslationModel::stateChanged, this, &TranslationHistoryView::refresh);
    }
    // Also runs without a model: the list is then empty, opening is locked and the empty-history
    // message shows.
    refilter();
}

void TranslationHistoryView::setSearch(const QString& search)
{
    // Stops the round trip between page and field: m_search is set before the field is written, so
    // if the field announces that text, the call returns here.
    if (search == m_search) {
        return;
    }
    m_search = search;
    // Typed text is already in the field; it is written back just when the change came from
    // elsewhere, such as the Clear search button.
    if (m_searchField->text() != search) {
        m_searchField->setText(search);
    }
    refilter();
}

QList<TranslationRecord> TranslationHistoryView::filteredRecords(const QList<TranslationRecord>& records,
                                                                 const QString& search, const QLocale& locale)
{
    if (search.isEmpty()) {
        return records;
    }
    // One matcher is built for the search and used for every record.
    SearchContainment containment(search, locale);
    QList<TranslationRecord> kept;
    for (const TranslationRecord& record : records) {
        bool found = containment.foundIn(record.title);
        // The test of found in both loops ends the work at the first hit: a match in the title
        // skips the lines altogether, and a match in an original skips the translations. A record
        // is appended at most once, however many of its texts match.
        for (auto line = record.lines.cbegin(); !found && line != record.lines.cend(); ++line) {
            found = containment.foundIn(line->original);
        }
        for (auto line = record.lines.cbegin(); !found && line != record.lines.cend(); ++line) {
            found = containment.foundIn(line->translated);
        }
        if (found) {
            kept.append(record);
        }
    }
    return kept;
}

void TranslationHistoryView::refilter()
{
    // Filters the model's full list each time, not the previous result, since a shorter search
    // must bring back records that a longer one dropped.
    m_filtered = m_model ? filteredRecords(m_model->records(), m_search) : QList<TranslationRecord>();
    m_list->setRecords(m_filtered);
    refresh();
}

void TranslationHistoryView::refresh()
{
    // Counted on the model's records, not the filtered ones: with five records and a search that
    // matches none, the field stays visible so that the search can be changed.
    const bool anyRecord = m_model && !m_model->records().isEmpty();
    const bool listed = !m_filtered.isEmpty();
    m_searchField->setVisible(anyRecord);
    m_list->setVisible(listed);
    // The conditions on this line, the one before and the one after exclude each other, so exactly
    // one of the three bodies is visible.
    m_emptyHistory->setVisible(!listed && m_search.isEmpty());
    m_noMatch->setVisible(!listed && !m_search.isEmpty());
    // A paused session locks opening just as an active one does.
    const bool locked = !m_model || m_model->isActive() || m_model->state() == TranslationModel::State::paused;
    m_list->setOpenEnabled(!locked);
}

void TranslationHistoryView::startRename(const TranslationRecord& record)
{
    // Rejecting an open prompt runs finishRename(false) at once, and that clears m_renaming. It
    // has to happen before the new id is stored below, or the new rename would lose its record.
    if (m_prompt) {
        m_prompt->reject();
    }
    // Filled in beforehand because textValueChanged reports edits only: pressing Save without
    // typing passes on the old title.
    m_recordTitle = record.title;
    m_renaming = record.id;

    auto* prompt = new QInputDialog(this);
    prompt->setObjectName(QStringLiteral("history-rename"));
    prompt->setWindowTitle(tr("Rename translation"));
    prompt->setLabelText(tr("Rename translation"));
    prompt->setInputMode(QInputDialog::TextInput);
    prompt->setTextValue(m_recordTitle);
    prompt->setOkButtonText(tr("Save"));
    prompt->setCancelButtonText(tr("Cancel"));
    // The prompt's title reads as an alert's heading, above its field.
    if (auto* heading = prompt->findChild<QLabel*>()) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        heading->setTextFormat(Qt::PlainText);
    }
    // QInputDialog gives no direct access to its label and field, so both are looked up among its
    // children and left as they are if not found.
    if (auto* field = prompt->findChild<QLineEdit*>()) {
        field->setObjectName(QStringLiteral("history-rename-field"));
        field->setPlaceholderText(tr("Title"));
    }
    prompt->setWindowModality(Qt::WindowModal);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    connect(prompt, &QInputDialog::textValueChanged, this, [this](const QString& text) { m_recordTitle = text; });
    connect(prompt, &QDialog::finished, this, [this](int result) { finishRename(result == QDialog::Accepted); });
    m_prompt = prompt;
    // Returns at once; the answer arrives later through finished.
    prompt->open();
}

void TranslationHistoryView::finishRename(bool save)
{
    // Takes the id and clears it in one step, so a second finish finds nothing to save.
    const std::optional<QUuid> renaming = std::exchange(m_renaming, std::nullopt);
    if (save && renaming && m_model) {
        // The title is passed as typed, with no trimming or test for empty text here.
        m_model->renameRecord(*renaming, m_recordTitle);
    }
}
