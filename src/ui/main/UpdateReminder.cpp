/*
 * Turns the update driver's state into one of four displays: a card with progress, the same card
 * with status and install button, a plain line of text, or nothing. The driver's change signal and
 * the host's setBusy both lead to refresh, which sets the visibility of each part. The question
 * whether anything shows is answered from that visibility, so its answer is as fresh as the last
 * refresh.
 */
#include "ui/main/UpdateReminder.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/main/InlineUpdateProgress.h"
#include "ui/main/UpdateInstallButton.h"
#include "ui/main/WrappingLabel.h"
#include "updates/AppUpdates.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The card's faint accent background.
class ReminderCard : public QWidget
{
public:
    explicit ReminderCard(QWidget* parent) : QWidget(parent) { KitPainting::followEnvironment(this); }

    static constexpr qreal cornerRadius = 12;
    static constexpr qreal tint = 0.065;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor fill = Palette::accent(appearanceOf(this));
        // Replaces the accent's own alpha, so what lies behind the card shows through.
        fill.setAlphaF(float(tint));
        KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, fill);
    }
};

} // namespace

UpdateReminder::UpdateReminder(AppUpdates* updates, bool showCompletion, QWidget* parent)
    : QWidget(parent), m_updates(updates), m_showCompletion(showCompletion)
{
    setObjectName(QStringLiteral("updateReminder"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_card = new ReminderCard(this);
    m_card->setObjectName(QStringLiteral("updateReminderCard"));
    // The card has a layout of its own so that refresh can change the padding around it without
    // moving the completion line's margins.
    m_around = new QVBoxLayout;
    m_around->addWidget(m_card);
    outer->addLayout(m_around);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(9);
    m_progress = new InlineUpdateProgress(updates, m_card);
    column->addWidget(m_progress);
    // Two lines at most; the tooltip has the whole text.
    m_status = new WrappingLabel(12, QFont::Normal, KitLabel::Ink::secondary, statusLines, m_card);
    m_status->setObjectName(QStringLiteral("updateReminderStatus"));
    column->addWidget(m_status);
    m_install = new UpdateInstallButton(updates, m_card);
    m_install->setObjectName(QStringLiteral("installUpdateNow"));
    m_install->setFont(KitPainting::font(13, QFont::DemiBold));
    m_install->setToolTip(tr("Downloads in the background, then restarts Quibrel when your current task is finished."));
    // Expanding lets the button fill the width of the card.
    m_install->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_install);

    m_completion = new KitLabel(QString(), 13, QFont::Normal, KitLabel::Ink::secondary, this);
    m_completion->setObjectName(QStringLiteral("updateCompletion"));
    outer->addWidget(m_completion);

    if (m_updates) {
        connect(m_updates, &AppUpdates::changed, this, &UpdateReminder::refresh);
    }
    refresh();
}

void UpdateReminder::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

bool UpdateReminder::isShowingSomething() const
{
    // Asks for the parts' own hidden flag and not for isVisible, which would be false for both
    // whenever a parent, such as a closed menu, is not on screen.
    return !m_card->isHidden() || !m_completion->isHidden();
}

void UpdateReminder::refresh()
{
    // Once the driver is destroyed, the parts stay as they were last shown.
    if (!m_updates) {
        return;
    }
    const AppUpdates& u = *m_updates;
    const bool activity = u.hasUpdateActivity();
    const bool working = u.isWorking();
    m_card->setVisible(activity);
    // The card's outer padding goes with it.
    m_around->setContentsMargins(activity ? QMargins(2, 0, 2, 10) : QMargins());
    // Progress on one side, status and button on the other, take turns inside the card: while
    // there is activity, the working state picks which of them shows.
    m_progress->setVisible(activity && working);
    m_status->setVisible(activity && !working);
    m_install->setVisible(activity && !working);
    m_status->setWrappedText(u.statusText());
    m_status->setToolTip(u.statusText());
    m_install->setBusy(m_busy);
    // Requiring no activity keeps this line and the card from showing together. With a plain
    // answer and no activity the line appears if completion was asked for at construction;
    // otherwise the whole widget is empty.
    const bool completion = !activity && m_showCompletion && u.hasPlainAnswer();
    m_completion->setVisible(completion);
    m_completion->setText(completion ? u.statusText() : QString());
    // The size hint changes as parts come and go, so the layout around this widget has to ask for
    // it again.
    updateGeometry();
}
