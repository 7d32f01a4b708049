#pragma once

#include "core/Clock.h"

#include <QWidget>

#include <memory>

class AccountView;
class AppModel;
class InputIssueBanner;
class KitLabel;

// The main window while nobody is signed in: the logo (56, corners of 16), the account view 380 wide,
// the dictation issue and the model's message, centred on the page background.
class SignInScreen : public QWidget
{
    Q_OBJECT
public:
    SignInScreen(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    static constexpr int spacing = 24;
    static constexpr int accountWidth = 380;
    static constexpr int issueMaximumWidth = 440;
    static constexpr int messageMaximumWidth = 420;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    AccountView* m_account;
    InputIssueBanner* m_issue;
    KitLabel* m_message;
};
