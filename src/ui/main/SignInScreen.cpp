/*
 * Stacks the logo, the account view, the issue banner and a message in one column, held in the
 * middle by an expanding spacer at each end. Only the message is driven from here: the model's
 * signal leads to a refresh that reads the message again. The account view and the banner are
 * handed the model themselves.
 */
#include "ui/main/SignInScreen.h"

#include "dictation/AppModel.h"
#include "ui/dictation/InputIssueBanner.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/main/AccountView.h"
#include "ui/main/QuibrelLogoView.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal signInMessagePixels = 13;

} // namespace

SignInScreen::SignInScreen(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("signInScreen"));
    KitPainting::followEnvironment(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // Spacers at least 24 long above and below.
    column->addSpacerItem(new QSpacerItem(0, spacing, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addWidget(new QuibrelLogoView(56, 16, this), 0, Qt::AlignHCenter);
    // The clock is moved into the account view, so the parameter must not be used after this line.
    m_account = new AccountView(m_model, std::move(clock), this);
    m_account->setFixedWidth(accountWidth);
    column->addWidget(m_account, 0, Qt::AlignHCenter);
    m_issue = new InputIssueBanner(&m_model, this);
    m_issue->setMaximumWidth(issueMaximumWidth);
    column->addWidget(m_issue, 0, Qt::AlignHCenter);
    m_message = new KitLabel(QString(), signInMessagePixels, QFont::Normal, KitLabel::Ink::secondary, this);
    m_message->setObjectName(QStringLiteral("signInMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setMaximumWidth(messageMaximumWidth);
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    column->addSpacerItem(new QSpacerItem(0, spacing, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(&m_model, &AppModel::messageChanged, this, &SignInScreen::refresh);
    // The signal reports only later changes, so a message the model already holds is read here.
    refresh();
}

void SignInScreen::refresh()
{
    const std::optional<QString> message = m_model.message();
    m_message->setText(message.value_or(QString()));
    // A hidden label takes no room in the column. Visibility depends on whether a message is
    // present, not on its text, so a present but empty one still keeps its place.
    m_message->setVisible(message.has_value());
}

void SignInScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground(appearanceOf(this)));
}
