/*
 * Shows the dictation session's current input issue as a tinted strip with a details button and an
 * action button. The session's change signal leads to refresh(), which reads the issue anew and
 * hides the banner when there is none. The buttons keep no copy of the issue; they call back into
 * the model. Without a model the banner stays hidden and its clicks do nothing.
 */
#include "ui/dictation/InputIssueBanner.h"

#include "dictation/AppModel.h"
#include "ui/dictation/IssueDetailsButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>

InputIssueBanner::InputIssueBanner(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("inputIssueBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);
    auto* symbol = new SymbolView("info.circle"_symbol, 13, QSize(16, 16), KitLabel::Ink::accent, this);
    m_details = new IssueDetailsButton(this);
    m_action = new ActionButton(QString(), false, ActionButton::Role::none, this);
    m_action->setObjectName(QStringLiteral("inputIssueAction"));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_details, 1, Qt::AlignVCenter);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    KitPainting::followEnvironment(this);

    connect(m_details, &QAbstractButton::clicked, this, [this] {
        if (!m_model) {
            return;
        }
        // The window is brought up first, so that the failure details are requested with a window
        // there to present them.
        m_model->showWindow();
        m_model->dictation()->setShowInputFailure(true);
    });
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->performIssueAction();
        }
    });
    if (m_model) {
        connect(m_model->dictation(), &DictationSession::inputIssueChanged, this, &InputIssueBanner::refresh);
    }
    // The signal reports only later changes, so an issue that already exists is picked up here.
    refresh();
}

void InputIssueBanner::refresh()
{
    const std::optional<InputIssue> issue = m_model ? m_model->dictation()->inputIssue() : std::nullopt;
    // Without an issue the old texts stay in the hidden buttons and are replaced before the banner
    // is next painted.
    setVisible(issue.has_value());
    if (!issue) {
        return;
    }
    m_details->setText(issue->title());
    m_details->setAccessibleName(issue->title());
    // A new title has another width, so the row's layout must ask for the button's size again.
    m_details->updateGeometry();
    m_action->setText(issue->actionTitle());
    m_action->updateGeometry();
}

void InputIssueBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The accent is looked up at each paint, so a change of appearance needs only a repaint. The
    // fill lies beneath the symbol and buttons, because child widgets paint after their parent.
    QColor fill = Palette::accent(appearanceOf(this));
    fill.setAlphaF(float(fillOpacity));
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, fill);
}
