/*
 * Builds the settings page once, in the constructor, and then keeps it in step with the model.
 * Data runs in a circle: a control's handler writes to the model, the model's change signals call
 * refresh(), and refresh() reads the state again and sets what is enabled, visible and checked.
 * Two parts stand outside that circle: the translation mode, which setTranslationMode() keeps on
 * the page and answers by swapping the settings view, and the sign-out box, which lives only while
 * it is open. The widgets are owned by their Qt parents, so the members are plain pointers to
 * them.
 */
#include "ui/main/PreferencesView.h"

#include "dictation/AppModel.h"
#include "translation/TranslationModel.h"
#include "ui/dictation/DisclosureButton.h"
#include "ui/dictation/FnShortcutHelp.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/LanguageChooser.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/ShortcutLabels.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/kit/ThinScrollBarStyle.h"
#include "ui/main/InputPreferencesLinks.h"
#include "ui/main/UpdatePreferences.h"
#include "ui/translation/TranslationDisplaySettingsView.h"
#include "updates/AppUpdates.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

constexpr int privacySpacing = 14;
constexpr int privacyTopPadding = 12;
constexpr qreal bodyPixels = 13;

// A free function has no tr(), so the context is named by hand. It has to stay "PreferencesView",
// because translations are looked up by context and source text together.
QString preferencesViewText(const char* source)
{
    return QCoreApplication::translate("PreferencesView", source);
}

QWidget* dividerLine(QWidget* parent)
{
    return new Divider(parent);
}

} // namespace

// Adds the sections in page order, then connects the model's signals, and calls refresh() last
// because that touches widgets from several sections.
PreferencesView::PreferencesView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("preferencesView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_content->setMaximumWidth(maximumWidth);
    // The content takes the width up to its maximum and the stretch after it takes the rest: in a
    // page 1000 wide, 680 go to the content and 320 stay empty on the right.
    outer->addWidget(m_content, 1, Qt::AlignTop);
    outer->addStretch(0);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);

    // 1. Heading and the voice-input guide.
    auto* header = new QHBoxLayout;
    header->setSpacing(20);
    m_heading =
        new PageHeading(preferencesViewText("Settings"),
                        preferencesViewText("Language and writing preferences sync across your devices."), m_content);
    m_heading->setObjectName(QStringLiteral("settingsHeading"));
    header->addWidget(m_heading, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_setupGuide =
        new ActionButton(preferencesViewText("Setup guide"), /*prominent*/ false, ActionButton::Role::none, m_content);
    m_setupGuide->setObjectName(QStringLiteral("settingsSetupGuide"));
    connect(m_setupGuide, &QAbstractButton::clicked, this, &PreferencesView::startSetupGuide);
    header->addWidget(m_setupGuide, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    // 2. Writing preferences.
    m_writingCard = addSection(preferencesViewText("Writing preferences"));
    m_writingCard->setObjectName(QStringLiteral("settingsWriting"));
    m_writingCard->contentLayout()->setSpacing(cardSpacing);
    m_languageMenu = new LanguageMenu(&m_model, /*compact*/ false, LanguageEdits::of(&m_model), m_writingCard);
    m_writingCard->contentLayout()->addWidget(
        new SettingRow(preferencesViewText("Output language"), m_languageMenu, m_writingCard));
    m_writingCard->contentLayout()->addWidget(dividerLine(m_writingCard));
    m_links = new InputPreferencesLinks(m_model, m_writingCard);
    m_writingCard->contentLayout()->addWidget(m_links);

    // 3. Which mode's display settings to edit; only this page's choice, never the session's mode.
    m_translationCard = addSection(preferencesViewText("Translation settings"));
    QVariantList modes;
    for (const TranslationMode mode : allTranslationModes) {
        // Modes travel through the picker as ints inside QVariants. The title function and the
        // selection handler cast them back, and setTranslationMode() has to hand over the same
        // form.
        modes.append(QVariant::fromValue(int(mode)));
    }
    m_translationPicker = new MacSegmentedPicker(
        preferencesViewText("Translation"), modes,
        [](const QVariant& value) { return title(TranslationMode(value.toInt())); },
        QVariant::fromValue(int(m_translationMode)), m_translationCard);
    m_translationPicker->setObjectName(QStringLiteral("settingsTranslationMode"));
    connect(m_translationPicker, &MacSegmentedPicker::selectionChanged, this,
            [this](const QVariant& value) { setTranslationMode(TranslationMode(value.toInt())); });
    m_translationCard->contentLayout()->addWidget(m_translationPicker);
    m_displaySettings =
        new TranslationDisplaySettingsView(&m_model.translations(), m_translationMode, false, m_translationCard);
    m_translationCard->contentLayout()->addWidget(m_displaySettings);

    // 4. This computer.
    Card* local = addSection(preferencesViewText("On this computer"));
    local->setObjectName(QStringLiteral("settingsLocal"));
    local->contentLayout()->setSpacing(cardSpacing);
    m_shortcut = new QComboBox(local);
    m_shortcut->setObjectName(QStringLiteral("settingsShortcut"));
    ThinScrollBarStyle::apply(m_shortcut->view());
    m_shortcut->setAccessibleName(preferencesViewText("Dictation shortcut"));
    m_shortcut->setFixedWidth(shortcutWidth);
    m_shortcut->setToolTip(
        preferencesViewText("If another dictation app uses Fn, choose a different shortcut or quit that app."));
    for (const ShortcutChoice choice : allShortcutChoices) {
        // Each row carries its choice as item data, so the handler below and refresh() go by the
        // value and not by the row's position.
        m_shortcut->addItem(ShortcutLabels::label(choice), QVariant::fromValue(int(choice)));
    }
    KitPainting::inkStockControls(m_shortcut);
    // QComboBox emits activated only when the user picks a row, not on setCurrentIndex(), so
    // refresh() cannot write a choice back to the model.
    connect(m_shortcut, &QComboBox::activated, this, [this](int index) {
        m_model.dictation()->setShortcutChoice(ShortcutChoice(m_shortcut->itemData(index).toInt()));
    });
    local->contentLayout()->addWidget(new SettingRow(preferencesViewText("Dictation shortcut"), m_shortcut, local));
    m_fnHelp = new FnShortcutHelp(&m_model, local);
    local->contentLayout()->addWidget(m_fnHelp);
    local->contentLayout()->addWidget(dividerLine(local));
    local->contentLayout()->addWidget(new SettingRow(preferencesViewText("Translate selected text"),
                                                     new KeyCap(ShortcutLabels::translateChord(), local), local));
    local->contentLayout()->addWidget(dividerLine(local));
    m_showBar = new SwitchToggle(preferencesViewText("Show floating bar"), local);
    m_showBar->setObjectName(QStringLiteral("settingsShowBar"));
    // Like activated above, clicked comes from the user's action and not from setChecked(), so
    // showing the model's value does not store it again.
    connect(m_showBar, &QAbstractButton::clicked, this, [this](bool checked) { m_model.bar()->setShowBar(checked); });
    local->contentLayout()->addWidget(new SettingRow(preferencesViewText("Show floating bar"), m_showBar, local));
    local->contentLayout()->addWidget(dividerLine(local));
    m_launchAtLogin = new SwitchToggle(preferencesViewText("Launch at login"), local);
    m_launchAtLogin->setObjectName(QStringLiteral("settingsLaunchAtLogin"));
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, [this](bool checked) {
        m_model.preferences()->setLaunchAtLogin(checked);
        // The switch flipped itself on the click; it shows what the model made of it, so a refused
        // change puts it back.
        const QSignalBlocker quiet(m_launchAtLogin);
        // Read back here and not left to refresh(), which runs on launchAtLoginChanged: a refused
        // change leaves the value as it was and may bring no signal.
        m_launchAtLogin->setChecked(m_model.preferences()->launchAtLogin());
    });
    local->contentLayout()->addWidget(new SettingRow(preferencesViewText("Launch at login"), m_launchAtLogin, local));

    // 5. Privacy.
    Card* privacy = addSection(preferencesViewText("Privacy"));
    m_privacyHeader = new DisclosureButton(preferencesViewText("Your microphone, on your terms"), 14, privacy);
    m_privacyHeader->setObjectName(QStringLiteral("settingsPrivacy"));
    privacy->contentLayout()->addWidget(m_privacyHeader);
    m_privacyBody = new QWidget(privacy);
    m_privacyBody->setObjectName(QStringLiteral("settingsPrivacyBody"));
    auto* privacyColumn = new QVBoxLayout(m_privacyBody);
    privacyColumn->setContentsMargins(0, privacyTopPadding, 0, 0);
    privacyColumn->setSpacing(privacySpacing);
    // Free to grow downwards: the note wraps rather than being cut.
    auto* note = new KitLabel(
        preferencesViewText("Recording starts only when you ask, and stops when you finish or cancel. Audio is "
                            "sent to Quibrel for processing. Local audio is removed after completion; failed "
                            "requests can be retried or discarded."),
        bodyPixels, QFont::Normal, KitLabel::Ink::secondary, m_privacyBody);
    note->setWordWrap(true);
    // An explicit minimum width overrides the label's own minimum hint, so the column can narrow
    // and the text wraps further.
    note->setMinimumWidth(1);
    privacyColumn->addWidget(note);
    m_reviewPermissions = new LinkButton(preferencesViewText("Review permissions"), bodyPixels, m_privacyBody);
    m_reviewPermissions->setObjectName(QStringLiteral("settingsReviewPermissions"));
    connect(m_reviewPermissions, &QAbstractButton::clicked, this, [this] { m_model.setPage(AppModel::Page::home); });
    privacyColumn->addWidget(m_reviewPermissions, 0, Qt::AlignLeft);
    privacy->contentLayout()->addWidget(m_privacyBody);
    // toggled reports changes only, so the starting state is set by hand: the body begins folded
    // away and follows the header from the first toggle on.
    m_privacyBody->setVisible(false);
    connect(m_privacyHeader, &QAbstractButton::toggled, m_privacyBody, &QWidget::setVisible);

    // 6. Updates.
    m_updates = new UpdatePreferences(&m_model.updates(), ApplicationInfo::main(), m_content);
    m_column->addWidget(m_updates);

    // 7. Sign-out.
    m_signOut = new ActionButton(preferencesViewText("Sign out"), /*prominent*/ false, ActionButton::Role::destructive,
                                 m_content);
    m_signOut->setObjectName(QStringLiteral("settingsSignOut"));
    connect(m_signOut, &QAbstractButton::clicked, this, &PreferencesView::confirmSignOut);
    m_column->addWidget(m_signOut, 0, Qt::AlignLeft);
    // Spare height collects below the last section instead of being spread between the sections.
    m_column->addStretch(1);

    connect(&m_model, &AppModel::translationsChanged, this, &PreferencesView::refresh);
    // The braced list works only while both signals have the same type. A signal with different
    // parameters, or from another class, needs its own connect call.
    for (const auto signal : {&DictationSession::phaseChanged, &DictationSession::shortcutChoiceChanged}) {
        connect(m_model.dictation(), signal, this, &PreferencesView::refresh);
    }
    connect(m_model.bar(), &FloatingBarState::showBarChanged, this, &PreferencesView::refresh);
    for (const auto signal : {&AccountSession::userIDChanged, &AccountSession::accountBusyChanged}) {
        connect(m_model.account(), signal, this, &PreferencesView::refresh);
    }
    connect(m_model.preferences(), &PreferencesEditor::launchAtLoginChanged, this, &PreferencesView::refresh);
    refresh();
}

PreferencesView::~PreferencesView() = default;

// Appends to the end of m_column, so the order of the calls is the order on the page. The caller
// gets the empty card to fill; the section widget owns it.
Card* PreferencesView::addSection(const QString& caption)
{
    auto* section = new QWidget(m_content);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    column->addWidget(new SectionCaption(caption, section));
    auto* card = new Card(section);
    column->addWidget(card);
    m_column->addWidget(section);
    return card;
}

void PreferencesView::setTranslationMode(TranslationMode mode)
{
    if (m_translationMode == mode) {
        return;
    }
    // Stored before the picker is told: if setSelection() announces the same mode again, the check
    // above returns and no second view is built.
    m_translationMode = mode;
    m_translationPicker->setSelection(QVariant::fromValue(int(mode)));
    // The settings view edits one mode for its life: a new mode is a new view in its place.
    auto* settings = new TranslationDisplaySettingsView(&m_model.translations(), mode, false, m_translationCard);
    // The layout hands back the old widget's item, which is ours to delete with the widget.
    delete m_translationCard->contentLayout()->replaceWidget(m_displaySettings, settings);
    // replaceWidget() changes only the layout. The old view would remain a visible child of the
    // card until it is deleted, and m_displaySettings must then point to the new one for the next
    // swap.
    delete m_displaySettings;
    m_displaySettings = settings;
}

bool PreferencesView::confirmingSignOut() const
{
    // The pointer turns null once the closed box has deleted itself. That deletion is deferred, so
    // isVisible() covers the moment between closing and deletion.
    return m_confirmSignOut && m_confirmSignOut->isVisible();
}

bool PreferencesView::dictating() const
{
    return isBusy(m_model.dictation()->phase());
}

bool PreferencesView::translationActive() const
{
    return m_model.translations().isActive();
}

bool PreferencesView::signedIn() const
{
    return m_model.account()->userID().has_value();
}

void PreferencesView::startSetupGuide()
{
    m_model.journeys()->startInputJourney(true);
    m_model.showWindow();
}

void PreferencesView::confirmSignOut()
{
    // A second request while the box is open changes nothing, so there is at most one confirmation
    // and m_confirmSignOut keeps pointing to it.
    if (confirmingSignOut()) {
        return;
    }
    const QString heading = preferencesViewText("Sign out of Quibrel?");
    m_confirmSignOut = new QMessageBox(QMessageBox::NoIcon, heading, heading, QMessageBox::NoButton, this);
    m_confirmSignOut->setObjectName(QStringLiteral("settingsSignOutConfirmation"));
    m_confirmSignOut->setTextFormat(Qt::PlainText);
    QPushButton* signOut = m_confirmSignOut->addButton(preferencesViewText("Sign out"), QMessageBox::DestructiveRole);
    signOut->setObjectName(QStringLiteral("settingsSignOutConfirm"));
    // Dismissing is the only other way out, and it changes nothing.
    m_confirmSignOut->setEscapeButton(m_confirmSignOut->addButton(QMessageBox::Cancel));
    m_confirmSignOut->setWindowModality(Qt::WindowModal);
    // The box outlives this function and deletes itself when closed, so nothing here may delete
    // it. m_confirmSignOut is a QPointer for that reason and needs no reset.
    m_confirmSignOut->setAttribute(Qt::WA_DeleteOnClose);
    // The page is the connection's context, so the handler is dropped if the page is destroyed.
    // The QPointer covers the other case, the model going away while the box is open.
    const QPointer<AppModel> model(&m_model);
    connect(m_confirmSignOut, &QMessageBox::buttonClicked, this, [model, signOut](QAbstractButton* clicked) {
        if (clicked == signOut && model) {
            // The result is not examined here. The page learns what came of it through
            // userIDChanged and accountBusyChanged, which run refresh().
            auto signingOut = model->account()->signOut();
            Q_UNUSED(signingOut);
        }
    });
    // open() returns at once and the answer arrives through buttonClicked, so the handler must be
    // connected before this line.
    m_confirmSignOut->open();
}

// Works from the model's present state and not from what changed, so any signal may call it, in
// any order and as often as it likes. A new condition on the page needs both a line here and a
// connection in the constructor.
void PreferencesView::refresh()
{
    const bool busy = dictating();
    const bool translating = translationActive();
    // The guide is held back by a dictation and by a translation alike, while the writing card and
    // the shortcut below look only at the dictation.
    m_setupGuide->setEnabled(!busy && !translating);
    // Disabling the card disables its children with it, so the language menu and the links need no
    // lines of their own.
    m_writingCard->setEnabled(!busy && signedIn());
    m_shortcut->setEnabled(!busy);
    const ShortcutChoice choice = m_model.dictation()->shortcutChoice();
    {
        const QSignalBlocker quiet(m_shortcut);
        // findData() gives -1 for a choice that no row carries, and the box then shows no
        // selection.
        m_shortcut->setCurrentIndex(m_shortcut->findData(QVariant::fromValue(int(choice))));
    }
    // Single rows can be disabled only through QStandardItemModel, which a QComboBox uses by
    // default. With another model the cast gives null and the rows are left as they are.
    if (auto* rows = qobject_cast<QStandardItemModel*>(m_shortcut->model())) {
        for (int row = 0; row < rows->rowCount(); ++row) {
            // The current choice stays enabled even when it is unsupported, so the box does not
            // show a disabled row as its selection. Once the user moves to another choice, the
            // next refresh disables that row.
            const auto option = ShortcutChoice(m_shortcut->itemData(row).toInt());
            // As in the guide: a key this keyboard never reports would leave input without a shortcut.
            rows->item(row)->setEnabled(m_model.dictation()->shortcutSupported(option) || option == choice);
        }
    }
    m_fnHelp->setVisible(choice == ShortcutChoice::fn);
    {
        // The blocker keeps toggled silent while the model's value is shown; the handler that
        // writes to the model listens to clicked.
        const QSignalBlocker quiet(m_showBar);
        m_showBar->setChecked(m_model.bar()->showBar());
    }
    {
        const QSignalBlocker quiet(m_launchAtLogin);
        m_launchAtLogin->setChecked(m_model.preferences()->launchAtLogin());
    }
    // Any one of the three is enough to mark the updates section busy: a dictation, an active
    // translation or an account request.
    m_updates->setBusy(busy || translating || m_model.account()->accountBusy());
    m_signOut->setVisible(signedIn());
    // Visibility follows the account, and availability follows the work in progress: a signed-in
    // user who is dictating sees the button but cannot press it.
    m_signOut->setEnabled(!m_model.account()->accountBusy() && !busy && !translating);
}
