#pragma once

#include <QDialog>

class AccountView;
class ActionButton;
class ActivitySpinner;
class KitLabel;
class LinkButton;
class MacField;
class SymbolButton;
class SymbolView;
class WrappingLabel;

// The e-mail sheet of the account screen: sign in with e-mail and password, create an account with an
// e-mailed code, or set a new password with one. It owns no state: it shows the account view's fields,
// mode and countdown and the model's message, and its controls call the view's actions. Opened
// window-modal, 440 wide; while a request runs nothing in it can be changed and it cannot be
// dismissed (reject() is refused), otherwise Escape closes it.
class AccountEmailForm : public QDialog
{
    Q_OBJECT
public:
    explicit AccountEmailForm(AccountView& view);

    static constexpr int sheetWidth = 440;

    // Shows the view's state and the model's message.
    void refresh();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSubmitSpinner();

    AccountView& m_view;
    KitLabel* m_title;
    SymbolButton* m_close;
    MacField* m_email;
    MacField* m_password;
    QWidget* m_codeSection;
    QWidget* m_rule;
    SymbolView* m_ruleOpen;
    SymbolView* m_ruleMet;
    KitLabel* m_inboxHint;
    QWidget* m_codeRow;
    MacField* m_code;
    ActionButton* m_codeButton;
    ActionButton* m_submit;
    ActivitySpinner* m_submitSpinner;
    LinkButton* m_firstLink;
    LinkButton* m_secondLink;
    WrappingLabel* m_message;
};
