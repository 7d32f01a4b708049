/*
 * Stacks the link rows and decides when they answer. The first two rows raise window-modal sheets
 * that are built on demand and delete themselves when closed; the others set a page on the model
 * and show its window. A change of the dictation phase or of the signed-in user runs refresh(),
 * which switches all rows together and, on signing out, closes open sheets. The sheet setters
 * compare the wanted state with the actual one first, so repeated calls do nothing.
 */
#include "ui/main/InputPreferencesLinks.h"

#include "core/InputStrings.h"
#include "dictation/SidebarPages.h"
#include "ui/kit/Divider.h"
#include "ui/kit/Symbols.h"
#include "ui/main/InputLanguageHintsView.h"
#include "ui/main/InputPreferencesSheet.h"
#include "ui/main/PreferenceLinkRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int languagesSpacing = 18;
constexpr int styleSpacing = 20;

} // namespace

InputPreferencesLinks::InputPreferencesLinks(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("inputPreferencesLinks"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Each row but the first is preceded by an inset divider, recognised by m_rows already holding
    // something: five rows get four lines. The order of the calls is thus the order on screen, and
    // the returned row lets the caller connect its click.
    auto addRow = [this, column](const QString& symbol, const QString& title) {
        if (!m_rows.isEmpty()) {
            auto* inset = new QWidget(this);
            auto* line = new QHBoxLayout(inset);
            line->setContentsMargins(dividerInset, 0, 0, 0);
            line->addWidget(new Divider(inset));
            column->addWidget(inset);
        }
        auto* row = new PreferenceLinkRow(symbol, title, this);
        column->addWidget(row);
        m_rows.append(row);
        return row;
    };
    connect(addRow("waveform"_symbol, InputStrings::frequentInputLanguages()), &QAbstractButton::clicked, this,
            [this] { setShowingLanguages(true); });
    connect(addRow("fanblades"_symbol, InputStrings::translationStyle()), &QAbstractButton::clicked, this,
            [this] { setShowingStyle(true); });
    for (const AppModel::Page page : toolPages) {
        PreferenceLinkRow* row = addRow(SidebarPages::systemImage(page), SidebarPages::title(page));
        row->setObjectName(QStringLiteral("keyboard-tool-") + SidebarPages::rawValue(page));
        // The page is captured by value because the loop variable is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, page] { openPage(page); });
    }

    connect(m_model.dictation(), &DictationSession::phaseChanged, this, &InputPreferencesLinks::refresh);
    connect(m_model.account(), &AccountSession::userIDChanged, this, &InputPreferencesLinks::refresh);
    refresh();
}

void InputPreferencesLinks::refresh()
{
    // The rows go off, not this widget: a disabled parent would disable the open sheets with it, and
    // a sheet answers for as long as it is open.
    const bool signedIn = m_model.account()->userID().has_value();
    // Both conditions must hold: a running dictation switches the rows off even for a signed-in
    // user, and the phase change that ends it runs this again.
    const bool enabled = !isBusy(m_model.dictation()->phase()) && signedIn;
    for (PreferenceLinkRow* row : std::as_const(m_rows)) {
        row->setEnabled(enabled);
    }
    // Only the missing user closes sheets; a busy dictation leaves them open. With no sheet open,
    // both calls return at their first check.
    if (!signedIn) {
        // Signing out leaves nothing of the account open.
        setShowingLanguages(false);
        setShowingStyle(false);
    }
}

void InputPreferencesLinks::openPage(AppModel::Page page)
{
    // The page is set first, so that the window comes forward with the new page already selected.
    m_model.setPage(page);
    m_model.showWindow();
}

bool InputPreferencesLinks::showingLanguages() const
{
    // The sheet is deleted on closing and the QPointer then reads as null, so this stays valid
    // after the user has dismissed the sheet without going through the setter.
    return m_languages && m_languages->isVisible();
}

void InputPreferencesLinks::setShowingLanguages(bool showing)
{
    if (showing == showingLanguages()) {
        return;
    }
    if (!showing) {
        // The pointer cannot be null here: showing is false and differs from showingLanguages(),
        // so a visible sheet exists.
        m_languages->reject();
        return;
    }
    // Made afresh every time: the picker starts with an empty search.
    m_languages = new InputPreferencesSheet(InputStrings::frequentInputLanguages(), languagesSpacing, this);
    m_languages->setObjectName(QStringLiteral("inputLanguagesSheet"));
    m_languages->setAttribute(Qt::WA_DeleteOnClose);
    m_languages->setFixedSize(languagesSize);
    // The picker is a child of the sheet and goes with it. The stretch of 1 gives it the height
    // that the header leaves of the fixed size.
    m_languages->body()->addWidget(new InputLanguageHintsView(m_model, m_languages), 1);
    m_languages->open();
}

bool InputPreferencesLinks::showingStyle() const
{
    return m_style && m_style->isVisible();
}

void InputPreferencesLinks::setShowingStyle(bool showing)
{
    if (showing == showingStyle()) {
        return;
    }
    if (!showing) {
        m_style->reject();
        return;
    }
    m_style = new InputPreferencesSheet(InputStrings::translationStyle(), styleSpacing, this);
    m_style->setObjectName(QStringLiteral("inputStyleSheet"));
    m_style->setAttribute(Qt::WA_DeleteOnClose);
    // Only the width is fixed; the height follows from the content.
    m_style->setFixedWidth(styleWidth);
    // The editor starts from the instructions as they are now; Save goes through the model.
    const QPointer<AppModel> model(&m_model);
    auto* editor = new InputPromptEditor(
        m_model.preferences()->cache().preferences.preferences.customPrompt,
        [model](const QString& text) {
            // The callback holds a guarded pointer, so a save that comes after the model is gone
            // does nothing.
            if (model) {
                auto saving = model->preferences()->saveCustomPrompt(text);
                Q_UNUSED(saving);
            }
        },
        m_style);
    m_style->body()->addWidget(editor);
    m_style->open();
}
