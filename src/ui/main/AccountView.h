#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "service/MacLoginProvider.h"
#include "ui/main/ProviderSignInButton.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AccountEmailForm;
class AppModel;
class Card;
class KitLabel;
class LinkButton;
class PageHeading;
class UpdateReminder;

// The account screen. Signed out it offers the three ways in (Apple, Google, e-mail) and presents the
// e-mail form as a window-modal sheet; signed in it shows who that is. Both end with the links to the
// privacy policy and the terms.
//
// It keeps only what is typed and what the sheet shows; the account, the busy flag and the messages
// live in the central model, and every request goes through it or its identity client. The address
// is trimmed of white space and line breaks at both ends once, and that one address is what every
// check and every request uses; passwords and codes are sent as typed. Nothing typed is logged.
//
// The countdown that limits code requests steps once a second on the clock while the screen is shown.
class AccountView : public QWidget
{
    Q_OBJECT
public:
    enum class Mode
    {
        signIn,
        // ("register" is a keyword of the language.)
        register_,
        reset,
    };

    // A code may be asked for again this many seconds after one was sent.
    static constexpr int codeCooldown = 60;
    static constexpr Clock::Duration countdownStep = std::chrono::seconds(1);
    static constexpr int maximumWidth = 640;
    // A password of fewer user-perceived characters is shown as too short (never refused).
    static constexpr int passwordRuleLength = 8;

    AccountView(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
    ~AccountView() override;

    AppModel& model() const { return m_model; }

    // The view's state.
    const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    // The address as every check and request uses it: white space and line breaks cut at both ends.
    QString trimmedEmail() const;
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    const QString& code() const { return m_code; }
    void setCode(const QString& code);
    Mode mode() const { return m_mode; }
    int cooldown() const { return m_cooldown; }

    // A code request or an account action runs: the form is off and cannot be dismissed.
    bool formBusy() const;
    bool canSubmit() const;
    bool canSendCode() const;
    // The texts of the mode.
    QString title() const;
    QString passwordTitle() const;
    QString actionTitle() const;
    QString firstLinkTitle() const;
    QString secondLinkTitle() const;
    QString codeButtonTitle() const;
    // The password has at least passwordRuleLength user-perceived characters.
    bool passwordRuleMet() const;
    static int graphemeCount(const QString& text);

    // The actions.
    void showEmailForm();
    void closeEmailForm();
    void clearEntries();
    void sendCode();
    void submit();
    void toggleRegister();
    void toggleReset();

signals:
    // Any of the view's state changed.
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A request, a sign-in, a dictation or a live translation runs: the sign-in buttons are off.
    bool isBusy() const;
    void startProviderSignIn(MacLoginProvider provider);
    void setMode(Mode mode);
    void setSending(bool sending);
    void setShowingEmail(bool showing);
    // The sheet has gone, however it was dismissed.
    void emailFormFinished();
    // A code was sent: the count starts again at the full cooldown.
    void startCooldown();
    // (Re)starts the countdown while the screen is shown; stops it otherwise.
    void restartCountdown();
    void stopCountdown();
    static QCoro::Task<void> countDown(QPointer<AccountView> self, std::shared_ptr<Clock> clock,
                                       CancellationToken token);
    static QCoro::Task<void> requestCode(QPointer<AccountView> self, Mode mode, QString email);
    static QCoro::Task<void> runSubmission(QPointer<AccountView> self, Mode mode, QString email, QString password,
                                           QString code);
    static QCoro::Task<void> runProviderSignIn(QPointer<AccountView> self, MacLoginProvider provider);
    void changed();
    void refresh();
    void fitAccountLabel();

    AppModel& m_model;
    std::shared_ptr<Clock> m_clock;

    QString m_email;
    QString m_password;
    QString m_code;
    Mode m_mode = Mode::signIn;
    bool m_showingEmail = false;
    std::optional<MacLoginProvider> m_activeProvider;
    bool m_sending = false;
    int m_cooldown = 0;
    std::optional<CancellationSource> m_countdown;

    KitLabel* m_signInHeader;
    PageHeading* m_accountHeading;
    Card* m_summary;
    KitLabel* m_accountLabel;
    QWidget* m_choices;
    ProviderSignInButton* m_apple;
    ProviderSignInButton* m_google;
    ProviderSignInButton* m_emailButton;
    UpdateReminder* m_reminder;
    QWidget* m_legal;
    LinkButton* m_privacy;
    LinkButton* m_terms;
    AccountEmailForm* m_form = nullptr;
};
