/*
 * Builds the e-mail sheet once and then only shows or hides its parts by mode. Edits and clicks go
 * to the AccountView, whose state change leads back to refresh(), which writes the view's values
 * into the controls; that circle ends because a field is written only when its text differs.
 * Closing has two ways: Escape passes through reject(), which a running request blocks, while the
 * close button asks the view, which ends the dialog itself. The submit button's spinner is in no
 * layout and is placed by hand.
 */
#include "ui/main/AccountEmailForm.h"

#include "dictation/AppModel.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/Divider.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/MacField.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/main/AccountView.h"
#include "ui/main/WrappingLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int sheetPadding = 28;
constexpr int sheetSpacing = 24;
constexpr int formSpacing = 20;
constexpr qreal title2Pixels = 17;
constexpr qreal calloutPixels = 12;
constexpr qreal rulePixels = 12;
constexpr qreal messagePixels = 13;
constexpr int spinnerSpacing = 8;

// Translates under the context AccountEmailForm at the moment of the call. Texts passed to a
// control in the constructor are therefore looked up once, while those that refresh() takes from
// the view are looked up each time.
QString accountEmailFormText(const char* source)
{
    return QCoreApplication::translate("AccountEmailForm", source);
}

// Sets a field's text only when it differs, so that typing keeps its cursor.
void showText(MacField* field, const QString& value)
{
    if (field->text() != value) {
        field->setText(value);
    }
}

} // namespace

// The view is the parent as well as the source of state, so Qt deletes the sheet with it and
// m_view stays valid for the sheet's whole life.
AccountEmailForm::AccountEmailForm(AccountView& view) : QDialog(&view), m_view(view)
{
    setObjectName(QStringLiteral("account-email-sheet"));
    setWindowModality(Qt::WindowModal);
    // With the padding of 28 on both sides, 440 leaves 440 - 56 = 384 pixels for the content. Only
    // the height changes later, in refresh().
    setFixedWidth(sheetWidth);
    KitPainting::followEnvironment(this);

    auto* sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    sheet->setSpacing(sheetSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    m_title = new KitLabel(QString(), title2Pixels, QFont::DemiBold, KitLabel::Ink::primary, this);
    m_title->setObjectName(QStringLiteral("account-sheet-title"));
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addSpacing(8);
    m_close = new SymbolButton("xmark"_symbol, 13, QSize(24, 24), accountEmailFormText("Close"), this);
    m_close->setObjectName(QStringLiteral("account-close"));
    m_close->setFocusPolicy(Qt::TabFocus);
    // Goes through the view, not through reject(), so that the view's own record of the open sheet
    // changes too. This way is not covered by the check in reject(); refresh() disables the button
    // during a request instead.
    connect(m_close, &QAbstractButton::clicked, &m_view, &AccountView::closeEmailForm);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    sheet->addLayout(header);

    auto* form = new QVBoxLayout;
    form->setSpacing(formSpacing);
    m_email = new MacField(accountEmailFormText("Email"), QStringLiteral("account-email"), false, false,
                           /*autofocus*/ true, this);
    m_email->setObjectName(QStringLiteral("account-email-field"));
    m_password = new MacField(accountEmailFormText("Password"), QStringLiteral("account-password"), /*secure*/ true,
                              false, false, this);
    m_password->setObjectName(QStringLiteral("account-password-field"));
    form->addWidget(m_email);
    form->addWidget(m_password);

    // Holds everything that only the two modes with a code need, so that refresh() can hide it
    // with one call and the layout gives its room back.
    m_codeSection = new QWidget(this);
    auto* codeColumn = new QVBoxLayout(m_codeSection);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(formSpacing);
    m_rule = new QWidget(m_codeSection);
    m_rule->setObjectName(QStringLiteral("account-password-rule"));
    auto* ruleRow = new QHBoxLayout(m_rule);
    ruleRow->setContentsMargins(0, 0, 0, 0);
    ruleRow->setSpacing(6);
    // Both symbols stand in the row, and refresh() shows exactly one of them: the open circle
    // until the rule is met, the filled check mark after that.
    m_ruleOpen = new SymbolView("circle"_symbol, rulePixels, QSize(14, 14), KitLabel::Ink::secondary, m_rule);
    m_ruleMet =
        new SymbolView("checkmark.circle.fill"_symbol, rulePixels, QSize(14, 14), KitLabel::Ink::accent, m_rule);
    auto* ruleText = new KitLabel(accountEmailFormText("At least 8 characters"), rulePixels, QFont::Normal,
                                  KitLabel::Ink::secondary, m_rule);
    ruleText->setObjectName(QStringLiteral("ruleText"));
    ruleRow->addWidget(m_ruleOpen);
    ruleRow->addWidget(m_ruleMet);
    ruleRow->addWidget(ruleText);
    ruleRow->addStretch(1);
    codeColumn->addWidget(m_rule);

    auto* codeStack = new QVBoxLayout;
    codeStack->setSpacing(10);
    m_inboxHint = new KitLabel(accountEmailFormText("Check your inbox for the verification code."), calloutPixels,
                               QFont::Normal, KitLabel::Ink::secondary, m_codeSection);
    m_inboxHint->setObjectName(QStringLiteral("account-inbox-hint"));
    m_inboxHint->setWordWrap(true);
    codeStack->addWidget(m_inboxHint);
    m_codeRow = new QWidget(m_codeSection);
    m_codeRow->setObjectName(QStringLiteral("account-code-row"));
    auto* codeRow = new QHBoxLayout(m_codeRow);
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->setSpacing(12);
    m_code = new MacField(accountEmailFormText("Verification code"), QStringLiteral("account-code"), false, false,
                          false, m_codeRow);
    m_code->setObjectName(QStringLiteral("account-code-field"));
    m_codeButton =
        new ActionButton(accountEmailFormText("Send code"), /*prominent*/ false, ActionButton::Role::none, m_codeRow);
    m_codeButton->setObjectName(QStringLiteral("account-send-code"));
    // The stretch gives the field all the width the button leaves, so it gives way when the
    // button's title grows, as from "Send code" to "Resend in 42s".
    codeRow->addWidget(m_code, 1, Qt::AlignBottom);
    // The button stands on the field's baseline: its bottom meets the input's bottom edge, centred on it.
    codeRow->addWidget(m_codeButton, 0, Qt::AlignBottom);
    codeStack->addWidget(m_codeRow);
    codeColumn->addLayout(codeStack);
    form->addWidget(m_codeSection);

    m_submit = new ActionButton(QString(), /*prominent*/ true, ActionButton::Role::none, this);
    m_submit->setObjectName(QStringLiteral("account-submit"));
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A child of the button but in no layout, so that it does not count in the button's size;
    // placeSubmitSpinner() gives it its place.
    m_submitSpinner = new ActivitySpinner(ActivitySpinner::Size::small, m_submit);
    m_submitSpinner->setObjectName(QStringLiteral("account-submit-spinner"));
    m_submitSpinner->hide();
    form->addWidget(m_submit);

    form->addWidget(new Divider(this));

    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    // Both links get their texts in refresh(), since what they offer depends on the mode.
    m_firstLink = new LinkButton(QString(), calloutPixels, this);
    m_firstLink->setObjectName(QStringLiteral("account-first-link"));
    m_secondLink = new LinkButton(QString(), calloutPixels, this);
    m_secondLink->setObjectName(QStringLiteral("account-second-link"));
    links->addWidget(m_firstLink, 0, Qt::AlignBaseline);
    links->addStretch(1);
    links->addWidget(m_secondLink, 0, Qt::AlignBaseline);
    form->addLayout(links);
    sheet->addLayout(form);

    m_message = new WrappingLabel(messagePixels, QFont::Normal, KitLabel::Ink::secondary, 0, this);
    m_message->setObjectName(QStringLiteral("account-message"));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sheet->addWidget(m_message);

    // Each edit is stored in the view, which emits stateChanged() and so runs refresh() here while
    // the user is still typing. The view's setters ignore an equal value, which keeps this from
    // going round.
    connect(m_email, &MacField::textEdited, &m_view, &AccountView::setEmail);
    connect(m_password, &MacField::textEdited, &m_view, &AccountView::setPassword);
    connect(m_code, &MacField::textEdited, &m_view, &AccountView::setCode);
    // Return in a field submits from whichever field it is pressed in. An incomplete form is no
    // problem, as AccountView::submit() returns unless canSubmit() holds.
    for (MacField* field : {m_email, m_password, m_code}) {
        connect(field, &MacField::submitted, &m_view, &AccountView::submit);
    }
    connect(m_codeButton, &QAbstractButton::clicked, &m_view, &AccountView::sendCode);
    connect(m_submit, &QAbstractButton::clicked, &m_view, &AccountView::submit);
    connect(m_firstLink, &QAbstractButton::clicked, &m_view, &AccountView::toggleRegister);
    connect(m_secondLink, &QAbstractButton::clicked, &m_view, &AccountView::toggleReset);
    // Fills in the titles and texts left empty above and sets the first height.
    refresh();
}

// Writes the complete state each time instead of tracking what changed. AccountView::refresh()
// calls it for as long as the sheet exists, also while it is closed, so it must not rely on being
// visible.
void AccountEmailForm::refresh()
{
    using Mode = AccountView::Mode;
    const bool formBusy = m_view.formBusy();
    // True for creating an account and for a reset: both need a code and a newly chosen password.
    const bool withCode = m_view.mode() != Mode::signIn;
    const AppModel& model = m_view.model();

    m_title->setText(m_view.title());
    m_close->setEnabled(!formBusy);
    showText(m_email, m_view.email());
    showText(m_password, m_view.password());
    showText(m_code, m_view.code());
    m_password->setTitle(m_view.passwordTitle());
    m_password->setNewPassword(withCode);
    // The request works on copies of the entries, so edits made while it runs would not reach it.
    for (MacField* field : {m_email, m_password, m_code}) {
        field->setEnabled(!formBusy);
    }
    m_codeSection->setVisible(withCode);
    m_ruleOpen->setVisible(!m_view.passwordRuleMet());
    m_ruleMet->setVisible(m_view.passwordRuleMet());
    // The count starts only after a code was sent, so the hint appears with a successful request
    // and goes when the count reaches 0.
    m_inboxHint->setVisible(m_view.cooldown() >= 1);
    m_codeButton->setText(m_view.codeButtonTitle());
    m_codeButton->setAccessibleName(m_codeButton->text());
    m_codeButton->setEnabled(m_view.canSendCode());
    m_codeButton->updateGeometry();

    m_submit->setText(m_view.actionTitle());
    m_submit->setAccessibleName(m_submit->text());
    m_submit->setEnabled(m_view.canSubmit());
    // Follows the account alone, not formBusy(), which is also true while a code is being
    // requested; that is shown by the code button's title.
    m_submitSpinner->setVisible(model.account()->accountBusy());
    // The title may have changed with the mode, and the spinner's place is reckoned from its
    // width.
    placeSubmitSpinner();

    m_firstLink->setText(m_view.firstLinkTitle());
    m_secondLink->setText(m_view.secondLinkTitle());
    for (LinkButton* link : {m_firstLink, m_secondLink}) {
        link->setAccessibleName(link->text());
        link->setEnabled(!formBusy);
        link->updateGeometry();
    }

    // Without a message the label is hidden as well as emptied, so that it takes no height in the
    // sheet.
    m_message->setVisible(model.message().has_value());
    m_message->setWrappedText(model.message().value_or(QString()));
    // The sheet is as high as what the mode and the message show, at its fixed width.
    layout()->activate();
    // Comes after activate(), which applies the changes of visibility and text at once, so that
    // the new height is taken from the current layout.
    adjustSize();
}

void AccountEmailForm::placeSubmitSpinner()
{
    // The spinner stands before the title, the two centred together.
    const int side = ActivitySpinner::smallSide;
    // Measures from where a centred title begins. In a button 384 wide a title of 80 starts at
    // 152; less the spacing of 8 the spinner ends at 144 and starts its own side further left. If
    // the title leaves too little room, it stays at the left edge.
    const int titleWidth = m_submit->fontMetrics().horizontalAdvance(m_submit->text());
    const int left = (m_submit->width() - titleWidth) / 2 - spinnerSpacing - side;
    m_submitSpinner->setGeometry(std::max(0, left), (m_submit->height() - side) / 2, side, side);
}

// Escape and the window's close command arrive here. Refusing them during a request keeps the
// sheet open for its result; the view can still close it then, since it calls done() directly.
void AccountEmailForm::reject()
{
    if (m_view.formBusy()) {
        return;
    }
    // Ends in finished(), on which the view notes that the sheet is closed and clears the password
    // and the code.
    QDialog::reject();
}

// Takes Return before QDialog does, which would otherwise look for a default button to press.
// Other keys go on to QDialog, whose handling of Escape calls reject().
void AccountEmailForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_view.submit();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AccountEmailForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The appearance is asked for at each painting, so a repaint is enough to follow a change
    // between light and dark.
    painter.fillRect(rect(), Palette::surface(appearanceOf(this)));
}

void AccountEmailForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The button gets its width from the sheet's layout, so the spinner has to be placed again.
    placeSubmitSpinner();
}
