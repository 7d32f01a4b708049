/*
 * Shows the key card of the chosen shortcut with usage text below, and paints the card's shadow
 * itself. Changes of the choice or of the journey both lead to refresh, which passes the choice
 * and the detected flag to the card.
 */
#include "ui/dictation/JourneyShortcutIllustration.h"

#include "dictation/AppModel.h"
#include "ui/dictation/ShortcutKeyCard.h"
#include "ui/kit/KitLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

JourneyShortcutIllustration::JourneyShortcutIllustration(AppModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    m_card = new ShortcutKeyCard(this);
    m_card->setObjectName(QStringLiteral("journey-shortcut-key"));
    m_gesture = new KitLabel(tr("Hold · Speak · Release"), 19, QFont::Medium, KitLabel::Ink::primary, this);
    m_gesture->setObjectName(QStringLiteral("journey-shortcut-gesture"));
    m_gesture->setAlignment(Qt::AlignHCenter);
    m_hint = new KitLabel(tr("Double-tap to start. Tap to finish. Esc to cancel."), 14, QFont::Normal,
                          KitLabel::Ink::secondary, this);
    m_hint->setAlignment(Qt::AlignHCenter);
    m_hint->setWordWrap(true);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    column->addWidget(m_gesture);
    column->addWidget(m_hint);

    if (m_model) {
        connect(m_model->dictation(), &DictationSession::shortcutChoiceChanged, this,
                &JourneyShortcutIllustration::refresh);
        connect(m_model, &AppModel::inputJourneyChanged, this, &JourneyShortcutIllustration::refresh);
    }
    refresh();
}

void JourneyShortcutIllustration::refresh()
{
    // Without a model the card keeps the state it was built with.
    if (!m_model) {
        return;
    }
    m_card->setChoice(m_model->dictation()->shortcutChoice());
    // A journey may be absent, so it is tested before its flag is read; none counts as not
    // detected.
    m_card->setDetected(m_model->inputJourney() && m_model->inputJourney()->shortcutDetected);
    update();
}

// The shadow reaches beyond the card's edges, where the card cannot paint, so its parent draws it;
// the card then covers the middle. The card is a direct child, so its geometry is already in this
// widget's coordinates, and using its own corner radius keeps the two outlines matching.
void JourneyShortcutIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(m_card->geometry()), ShortcutKeyCard::cornerRadius, ShortcutKeyCard::cornerRadius);
    m_shadow.paint(painter, card, shadowRadius, QColor::fromRgbF(0, 0, 0, float(shadowOpacity)), shadowOffset);
}
