/*
 * Runs the account screen and holds the state of its e-mail sheet: entries, mode, sending flag and
 * resend countdown. Every change of that state goes through changed(), whose signal runs
 * refresh(), as do the signals of the model, the dictation, the translations and the updates;
 * refresh() then sets all controls and the sheet from the current state. Requests are coroutines
 * that nobody awaits, so each holds a guarded pointer to the view and checks it after every wait.
 * The countdown runs only while the view is visible and keeps its value when hidden.
 */
#include "ui/main/AccountView.h"

#include "dictation/AppModel.h"
#include "translation/TranslationModel.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/Card.h"
#include "ui/kit/FeatureIcon.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/Symbols.h"
#include "ui/main/AccountEmailForm.h"
#include "ui/main/UpdateReminder.h"
#include "updates/AppUpdates.h"

#include <QHBoxLayout>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

constexpr int screenSpacing = 28;
constexpr int choiceSpacing = 12;
constexpr int summarySpacing = 18;
constexpr int legalSpacing = 20;
constexpr qreal largeTitlePixels = 26;
constexpr qreal largeTitleTracking = -0.5;
constexpr qreal title3Pixels = 15;
constexpr qreal accountViewCalloutPixels = 12;
constexpr qreal summaryIconSize = 52;

QString accountViewText(const char* source)
{
    return QCoreApplication::translate("AccountView", source);
}

} // namespace

// Builds the controls of both states, signed in and signed out, side by side in one column;
// refresh() then shows one set. The signals are connected after the controls exist, because
// refresh() uses them all.
AccountView::AccountView(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("accountView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(screenSpacing);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_signInHeader = new KitLabel(accountViewText("Sign in to Quibrel"), largeTitlePixels, QFont::DemiBold,
                                  KitLabel::Ink::primary, this);
    m_signInHeader->setObjectName(QStringLiteral("account-header"));
    QFont tracked = m_signInHeader->font();
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, largeTitleTracking);
    m_signInHeader->setFont(tracked);
    m_signInHeader->setAlignment(Qt::AlignCenter);
    m_signInHeader->setWordWrap(true);
    column->addWidget(m_signInHeader);

    m_accountHeading = new PageHeading(accountViewText("Account"), QString(), this);
    m_accountHeading->setObjectName(QStringLiteral("account-heading"));
    column->addWidget(m_accountHeading);

    m_summary = new Card(this);
    m_summary->setObjectName(QStringLiteral("account-summary"));
    auto* summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(summarySpacing);
    auto* icon = new FeatureIcon("person.crop.circle"_symbol, Palette::accent(KitEnvironment::current().appearance()),
                                 summaryIconSize, Qt::white, m_summary);
    summaryRow->addWidget(icon, 0, Qt::AlignVCenter);
    m_accountLabel = new KitLabel(QString(), title3Pixels, QFont::DemiBold, KitLabel::Ink::primary, m_summary);
    m_accountLabel->setObjectName(QStringLiteral("account-label"));
    // The label takes the width the row leaves and asks for none itself. Otherwise the shortened
    // text would set the width from which fitAccountLabel() shortens it.
    m_accountLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_accountLabel->setMinimumWidth(0);
    summaryRow->addWidget(m_accountLabel, 1, Qt::AlignVCenter);
    summaryRow->addSpacing(10);
    m_summary->contentLayout()->addLayout(summaryRow);
    column->addWidget(m_summary);

    m_choices = new QWidget(this);
    m_choices->setObjectName(QStringLiteral("account-choices"));
    auto* buttons = new QVBoxLayout(m_choices);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(choiceSpacing);
    m_apple = new ProviderSignInButton(
        ProviderSignInButton::Provider::apple, false, [this] { startProviderSignIn(MacLoginProvider::apple); },
        m_choices);
    m_apple->setObjectName(QStringLiteral("account-apple"));
    m_google = new ProviderSignInButton(
        ProviderSignInButton::Provider::google, false, [this] { startProviderSignIn(MacLoginProvider::google); },
        m_choices);
    m_google->setObjectName(QStringLiteral("account-google"));
    m_emailButton = new ProviderSignInButton(
        ProviderSignInButton::Provider::email, false, [this] { showEmailForm(); }, m_choices);
    m_emailButton->setObjectName(QStringLiteral("account-email-sign-in"));
    for (ProviderSignInButton* button : {m_apple, m_google, m_emailButton}) {
        buttons->addWidget(button);
    }
    column->addWidget(m_choices);

    m_reminder = new UpdateReminder(&m_model.updates(), /*showCompletion*/ true, this);
    column->addWidget(m_reminder);

    m_legal = new QWidget(this);
    m_legal->setObjectName(QStringLiteral("account-legal"));
    auto* legalRow = new QHBoxLayout(m_legal);
    legalRow->setContentsMargins(3, 0, 3, 0);
    legalRow->setSpacing(legalSpacing);
    // Stretches on both sides centre the links; without the leading one they stand at the start.
    legalRow->addStretch(1);
    m_privacy = new LinkButton(accountViewText("Privacy policy"), accountViewCalloutPixels, m_legal);
    m_privacy->setObjectName(QStringLiteral("account-privacy"));
    m_terms = new LinkButton(accountViewText("Terms"), accountViewCalloutPixels, m_legal);
    m_terms->setObjectName(QStringLiteral("account-terms"));
    for (LinkButton* link : {m_privacy, m_terms}) {
        link->setInk(KitLabel::Ink::secondary);
        link->setAccessibleName(link->text());
        legalRow->addWidget(link);
    }
    legalRow->addStretch(1);
    connect(m_privacy, &QAbstractButton::clicked, this,
            [this] { m_model.preferences()->openWebsitePage(QStringLiteral("/privacy-policy")); });
    connect(m_terms, &QAbstractButton::clicked, this,
            [this] { m_model.preferences()->openWebsitePage(QStringLiteral("/terms-of-use")); });
    column->addWidget(m_legal);

    setMaximumWidth(maximumWidth);

    // A braced list needs one type, so signals can share a loop only if their class and parameters
    // are the same; others are connected singly.
    for (auto signal : {&AccountSession::userIDChanged, &AccountSession::accountBusyChanged}) {
        connect(m_model.account(), signal, this, &AccountView::refresh);
    }
    connect(m_model.dictation(), &DictationSession::phaseChanged, this, &AccountView::refresh);
    for (auto signal : {&AppModel::translationsChanged, &AppModel::messageChanged, &AppModel::pageChanged}) {
        connect(&m_model, signal, this, &AccountView::refresh);
    }
    connect(m_model.dictation(), &DictationSession::phaseChanged, this, &AccountView::refresh);
    connect(&m_model.translations(), &TranslationModel::stateChanged, this, &AccountView::refresh);
    // After the reminder's own refresh (it connected first): it takes no room while it has nothing to say.
    connect(&m_model.updates(), &AppUpdates::changed, this, &AccountView::refresh);
    // Ties the view's own changes to the same refresh as the model's, so the setters need not
    // touch a control.
    connect(this, &AccountView::stateChanged, this, &AccountView::refresh);
    refresh();
}

AccountView::~AccountView()
{
    // Ends a pending sleep early, so that the count does not wait out its step for a view that is
    // gone.
    stopCountdown();
}

// Stores the text as typed. Trimming it here would make the sheet write the shorter text back and
// take away a space just entered; trimmedEmail() is used where the address is checked or sent.
void AccountView::setEmail(const QString& email)
{
    if (email != m_email) {
        m_email = email;
        changed();
    }
}

QString AccountView::trimmedEmail() const
{
    // QString::trimmed cuts every white space, line breaks included, at both ends.
    return m_email.trimmed();
}

void AccountView::setPassword(const QString& password)
{
    if (password != m_password) {
        m_password = password;
        changed();
    }
}

void AccountView::setCode(const QString& code)
{
    if (code != m_code) {
        m_code = code;
        changed();
    }
}

void AccountView::setMode(Mode mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        changed();
    }
}

void AccountView::setSending(bool sending)
{
    if (sending != m_sending) {
        m_sending = sending;
        changed();
    }
}

// The signal runs refresh() before this returns, so related fields should be set before the call,
// as clearEntries() does, lest a half-changed state be shown.
void AccountView::changed()
{
    emit stateChanged();
}

// Wider than formBusy(): a running dictation or translation also holds off signing in, though the
// sheet can still be edited and closed meanwhile.
bool AccountView::isBusy() const
{
    return m_sending || m_model.account()->accountBusy() || ::isBusy(m_model.dictation()->phase()) ||
           m_model.translations().isActive();
}

bool AccountView::formBusy() const
{
    return m_sending || m_model.account()->accountBusy();
}

// Checks only that what the mode needs is filled in; signing in needs no code, the other two modes
// do. An address of blanks alone counts as empty.
bool AccountView::canSubmit() const
{
    if (isBusy() || trimmedEmail().isEmpty() || m_password.isEmpty()) {
        return false;
    }
    return m_mode == Mode::signIn || !m_code.isEmpty();
}

// Uses formBusy(), so a dictation does not keep a code from being sent. The count must be back at
// 0.
bool AccountView::canSendCode() const
{
    return !formBusy() && !trimmedEmail().isEmpty() && m_cooldown == 0;
}

QString AccountView::title() const
{
    switch (m_mode) {
    case Mode::signIn:
        return accountViewText("Sign in with email");
    case Mode::register_:
        return accountViewText("Create your account");
    case Mode::reset:
        return accountViewText("Reset your password");
    }
    return {};
}

QString AccountView::passwordTitle() const
{
    return m_mode == Mode::reset ? accountViewText("New password") : accountViewText("Password");
}

QString AccountView::actionTitle() const
{
    switch (m_mode) {
    case Mode::signIn:
        return accountViewText("Sign in");
    case Mode::register_:
        return accountViewText("Create account");
    case Mode::reset:
        return accountViewText("Reset password");
    }
    return {};
}

QString AccountView::firstLinkTitle() const
{
    return m_mode == Mode::register_ ? accountViewText("Already have an account?")
                                     : accountViewText("Create an account");
}

QString AccountView::secondLinkTitle() const
{
    return m_mode == Mode::reset ? accountViewText("Back to sign in") : accountViewText("Forgot password?");
}

QString AccountView::codeButtonTitle() const
{
    // Sending comes first, as it outranks a count. With 42 left the title is "Resend in 42s", and
    // at 0 it is "Send code" again.
    if (m_sending) {
        return accountViewText("Sending…");
    }
    if (m_cooldown > 0) {
        return accountViewText("Resend in %1s").arg(m_cooldown);
    }
    return accountViewText("Send code");
}

// Counts characters as a reader sees them, not UTF-16 units. The finder starts at 0 and returns
// the end of each character, then -1: "abc" gives 1, 2, 3 and so 3, an "e" followed by a combining
// accent counts as 1, and an empty text gives 0.
int AccountView::graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

bool AccountView::passwordRuleMet() const
{
    return graphemeCount(m_password) >= passwordRuleLength;
}

void AccountView::startProviderSignIn(MacLoginProvider provider)
{
    if (isBusy()) {
        return;
    }
    // Set before the request starts, so that the pressed button alone shows the busy look.
    m_activeProvider = provider;
    changed();
    // The task runs on when its handle is dropped here; its first part, up to the first wait, has
    // already run when the call returns.
    auto signingIn = runProviderSignIn(QPointer<AccountView>(this), provider);
    Q_UNUSED(signingIn);
}

// The parameters are taken by value because the coroutine outlives the caller's variables. The
// view is used without a check only before the wait.
QCoro::Task<void> AccountView::runProviderSignIn(QPointer<AccountView> self, MacLoginProvider provider)
{
    const QPointer<AppModel> model(&self->m_model);
    auto signingIn = model->account()->signInWithProvider(provider);
    co_await signingIn;
    if (!self) {
        co_return;
    }
    // Done whether or not the sign-in succeeded, as the buttons have to become usable again either
    // way.
    self->m_activeProvider.reset();
    self->changed();
}

// The sheet is reused, so the mode and the message of its last use are reset before it opens. The
// address stays.
void AccountView::showEmailForm()
{
    setMode(Mode::signIn);
    m_model.setMessage(std::nullopt);
    setShowingEmail(true);
}

void AccountView::closeEmailForm()
{
    setShowingEmail(false);
}

// Leaves the address in place, so that after a failure only the secrets have to be typed again.
void AccountView::clearEntries()
{
    m_password.clear();
    m_code.clear();
    changed();
}

void AccountView::setShowingEmail(bool showing)
{
    // Relies on m_showingEmail being right, which is why emailFormFinished() resets it when the
    // sheet closes by itself.
    if (showing == m_showingEmail) {
        return;
    }
    m_showingEmail = showing;
    if (showing) {
        // Made on first use and kept; finished() is connected here once, not at each opening.
        if (!m_form) {
            m_form = new AccountEmailForm(*this);
            connect(m_form, &QDialog::finished, this, &AccountView::emailFormFinished);
        }
        changed();
        m_form->open();
        return;
    }
    // Uses done() and not reject(), which would refuse while a request is running.
    if (m_form && m_form->isVisible()) {
        // Its finished() clears the entries.
        m_form->done(QDialog::Rejected);
        return;
    }
    changed();
}

// Also reached through Escape, which does not pass setShowingEmail(). Without the reset here the
// next showEmailForm() would find the flag still set and open nothing.
void AccountView::emailFormFinished()
{
    m_showingEmail = false;
    clearEntries();
}

// Refuses a second request while one is running. The address and the countdown are covered by the
// button, which refresh() disables unless canSendCode() holds.
void AccountView::sendCode()
{
    if (m_sending || m_model.account()->accountBusy()) {
        return;
    }
    setSending(true);
    auto requesting = requestCode(QPointer<AccountView>(this), m_mode, trimmedEmail());
    Q_UNUSED(requesting);
}

// Mode and address are copies from the moment of the click, so switching the mode or typing later
// does not change what was asked for.
QCoro::Task<void> AccountView::requestCode(QPointer<AccountView> self, Mode mode, QString email)
{
    AppModel& model = self->m_model;
    // A failure is the model's message; the count does not start, so the user may ask again at once.
    auto requesting =
        mode == Mode::reset ? model.account()->requestPasswordReset(email) : model.account()->sendCode(email);
    const bool sent = co_await requesting;
    if (!self) {
        co_return;
    }
    // The count starts before the sending flag falls. The other way round, the refresh between the
    // two would find neither and offer "Send code" for a moment.
    if (sent) {
        self->startCooldown();
    }
    self->setSending(false);
}

// Called by the button and by Return, so the check is made here and not left to the disabled
// button.
void AccountView::submit()
{
    if (!canSubmit()) {
        return;
    }
    const QPointer<AccountView> self(this);
    auto submitting = runSubmission(self, m_mode, trimmedEmail(), m_password, m_code);
    Q_UNUSED(submitting);
}

// Works on copies of the entries, as clearEntries() or an edit may change the members while the
// request runs. After each wait the view is checked first, also before model, a reference obtained
// through it, is used.
QCoro::Task<void> AccountView::runSubmission(QPointer<AccountView> self, Mode mode, QString email, QString password,
                                             QString code)
{
    AppModel& model = self->m_model;
    if (mode == Mode::reset) {
        // The model holds accountBusy from here on, which turns the form off at once.
        auto confirming = model.account()->confirmPasswordReset(email, code, password);
        const bool confirmed = co_await confirming;
        if (!self) {
            co_return;
        }
        // A confirmed reset does not sign in: the sheet stays open in sign-in mode with the
        // address kept, and the new password has to be entered there. After a failure the mode
        // stays as it was.
        if (confirmed) {
            self->setMode(Mode::signIn);
            model.setMessage(accountViewText("Password updated. You can sign in now."));
        }
        self->clearEntries();
        co_return;
    }
    // The code goes along only when an account is being created; without one the same call is a
    // plain sign-in.
    const std::optional<QString> registration = mode == Mode::register_ ? std::optional(code) : std::nullopt;
    auto signingIn = model.account()->signInWithEmail(email, password, registration);
    co_await signingIn;
    if (!self) {
        co_return;
    }
    // Success is read from the model's state, not from the awaited call. If no user is signed in,
    // the sheet stays open.
    if (model.page() == AppModel::Page::translation && model.account()->userID()) {
        self->closeEmailForm();
    }
    // Also needed when the sheet stays open after a failure; when it was closed just above, its
    // finished() has cleared the entries already and this changes nothing.
    self->clearEntries();
}

// From sign-in or reset this leads to creating an account, and from there back to sign-in.
// Address, password and countdown are kept.
void AccountView::toggleRegister()
{
    setMode(m_mode == Mode::register_ ? Mode::signIn : Mode::register_);
    // A code belongs to the kind of request it was sent for, so it is not carried into another
    // mode.
    setCode(QString());
    m_model.setMessage(std::nullopt);
}

void AccountView::toggleReset()
{
    setMode(m_mode == Mode::reset ? Mode::signIn : Mode::reset);
    setCode(QString());
    m_model.setMessage(std::nullopt);
}

// The number is set first, since restartCountdown() starts nothing at 0.
void AccountView::startCooldown()
{
    m_cooldown = codeCooldown;
    restartCountdown();
    changed();
}

void AccountView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Goes on from the number left when the view was hidden: hidden at 42, it continues from 42,
    // as the time in between is not counted.
    restartCountdown();
}

void AccountView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopCountdown();
}

void AccountView::stopCountdown()
{
    if (m_countdown) {
        m_countdown->cancel();
        m_countdown.reset();
    }
}

// Cancels the previous count before starting one, so that two loops never take from the same
// number.
void AccountView::restartCountdown()
{
    stopCountdown();
    if (!isVisible() || m_cooldown <= 0) {
        return;
    }
    m_countdown.emplace();
    // Each count gets the token of its own source, so cancelling an old one cannot stop its
    // successor. The clock is shared, which keeps it alive for a sleep that outlasts the view.
    auto counting = countDown(QPointer<AccountView>(this), m_clock, m_countdown->token());
    Q_UNUSED(counting);
}

QCoro::Task<void> AccountView::countDown(QPointer<AccountView> self, std::shared_ptr<Clock> clock,
                                         CancellationToken token)
{
    while (self && self->m_cooldown > 0 && !token.isCancelled()) {
        try {
            auto sleeping = clock->sleepFor(countdownStep, token);
            co_await sleeping;
        } catch (...) {
            // Only a cancellation ends a sleep early; the check below stops the count then.
        }
        // Both checks are needed: the view may be gone, or it may be alive but hidden or already
        // running a newer count, and then this loop must not take a step off the number.
        if (!self || token.isCancelled()) {
            co_return;
        }
        --self->m_cooldown;
        self->changed();
    }
}

void AccountView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitAccountLabel();
}

// Shortens the middle, so that the start and the end of the label stay readable, and puts the full
// text in the tool tip. It starts from the full label each time, so a wider view gets back what a
// narrower one cut.
void AccountView::fitAccountLabel()
{
    const QString label = m_model.account()->accountLabel();
    const int room = std::max(0, m_accountLabel->width());
    m_accountLabel->setText(m_accountLabel->fontMetrics().elidedText(label, Qt::ElideMiddle, room));
    m_accountLabel->setToolTip(label);
}

// Sets everything from the current state, so it may be called in any order and as often as needed.
void AccountView::refresh()
{
    const bool signedIn = m_model.account()->userID().has_value();
    m_signInHeader->setVisible(!signedIn);
    m_accountHeading->setVisible(signedIn);
    m_summary->setVisible(signedIn);
    m_choices->setVisible(!signedIn);
    m_reminder->setVisible(!signedIn && m_reminder->isShowingSomething());
    const bool busy = isBusy();
    m_choices->setEnabled(!busy);
    // With no sign-in running the optional is empty and equals neither provider, so both buttons
    // drop the busy look.
    m_apple->setBusy(m_activeProvider == MacLoginProvider::apple);
    m_google->setBusy(m_activeProvider == MacLoginProvider::google);
    m_reminder->setBusy(busy);
    auto* legalRow = static_cast<QHBoxLayout*>(m_legal->layout());
    // Item 0 is the leading stretch added in the constructor, so nothing may be inserted before
    // it. At 0 the links move to the start, in line with the signed-in page; at 1 they are
    // centred.
    legalRow->setStretch(0, signedIn ? 0 : 1);
    if (signedIn) {
        fitAccountLabel();
    }
    // The sheet listens to no model signal itself; this call is what keeps it up to date.
    if (m_form) {
        m_form->refresh();
    }
}
