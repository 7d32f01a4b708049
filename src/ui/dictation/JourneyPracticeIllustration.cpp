/*
 * Draws the practice card and switches its parts by two independent inputs. The scene, set by the
 * owner, picks the header, the sentence to try and one of two sample rows through refreshScene.
 * The dictation phase and the journey's practiced flag pick at most one status below the text area
 * through refreshStatus. The children are all built once and then shown or hidden, while the card,
 * the chat bubble and the level capsule are painted by this widget behind them.
 */
#include "ui/dictation/JourneyPracticeIllustration.h"

#include "dictation/AppModel.h"
#include "ui/dictation/PracticeTextArea.h"
#include "ui/dictation/SymbolLabel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/AudioBars.h"
#include "ui/kit/Divider.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

JourneyPracticeIllustration::JourneyPracticeIllustration(AppModel* model, bool compact, bool emailScene,
                                                         QWidget* parent)
    : QWidget(parent), m_model(model), m_emailScene(emailScene)
{
    setObjectName(QStringLiteral("journey-practice-illustration"));
    auto* column = new QVBoxLayout(this);

    // Symbol and text stay empty here; refreshScene fills them, and the suggestion below, at the
    // end of the constructor.
    m_header = new SymbolLabel(QString(), QString(), 16, QFont::DemiBold, KitLabel::Ink::primary, this);
    m_header->setObjectName(QStringLiteral("journey-practice-header"));
    column->addWidget(m_header);
    m_suggestion = new KitLabel(QString(), 16, QFont::Normal, KitLabel::Ink::secondary, this);
    m_suggestion->setObjectName(QStringLiteral("journey-practice-suggestion"));
    m_suggestion->setWordWrap(true);
    column->addWidget(m_suggestion);

    m_chatRow = new QWidget(this);
    m_chatRow->setObjectName(QStringLiteral("journey-practice-chat"));
    auto* chat = new QHBoxLayout(m_chatRow);
    chat->setContentsMargins(0, 0, 0, 0);
    m_bubble = new KitLabel(tr("When shall we meet?"), 15, QFont::Normal, KitLabel::Ink::primary, m_chatRow);
    m_bubble->setContentsMargins(bubblePadding, bubblePadding, bubblePadding, bubblePadding);
    m_bubble->setWordWrap(true);
    chat->addWidget(m_bubble, 0, Qt::AlignVCenter);
    // The gap and the stretch keep the bubble to the left, with at least 25 pixels free beside it
    // even when its text is long.
    chat->addSpacing(25);
    chat->addStretch(1);
    column->addWidget(m_chatRow);

    m_emailRow = new QWidget(this);
    m_emailRow->setObjectName(QStringLiteral("journey-practice-email"));
    auto* email = new QVBoxLayout(m_emailRow);
    email->setContentsMargins(0, 0, 0, 0);
    auto* subjectRow = new QHBoxLayout;
    subjectRow->addWidget(new KitLabel(tr("Subject"), 13, QFont::Normal, KitLabel::Ink::secondary, m_emailRow), 0,
                          Qt::AlignVCenter);
    subjectRow->addWidget(
        new KitLabel(tr("An update for the team"), 13, QFont::Normal, KitLabel::Ink::primary, m_emailRow), 0,
        Qt::AlignVCenter);
    subjectRow->addStretch(1);
    email->addLayout(subjectRow);
    email->addWidget(new Divider(m_emailRow));
    column->addWidget(m_emailRow);

    m_area = new PracticeTextArea(model, compact, this);
    m_area->setObjectName(QStringLiteral("journey-practice-area"));
    column->addWidget(m_area);

    // One of the statuses, or none.
    m_levels = new QWidget(this);
    m_levels->setObjectName(QStringLiteral("journey-practice-levels"));
    auto* capsule = new QHBoxLayout(m_levels);
    capsule->setContentsMargins(capsulePadding, 0, capsulePadding, 0);
    m_bars = new AudioBars(m_levels);
    capsule->addWidget(m_bars);
    // A fixed size keeps this widget at its size hint, the bars plus 16 pixels on either side, so
    // the capsule painted from its rectangle fits closely around them.
    m_levels->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(m_levels, 0, Qt::AlignHCenter);
    m_spinner = new ActivitySpinner(ActivitySpinner::Size::small, this);
    m_spinner->setObjectName(QStringLiteral("journey-practice-spinner"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_ready = new SymbolLabel("checkmark.circle.fill"_symbol, tr("Your words, ready to use"), 14, QFont::Medium,
                              KitLabel::Ink::accent, this);
    m_ready->setObjectName(QStringLiteral("journey-practice-ready"));
    column->addWidget(m_ready, 0, Qt::AlignHCenter);

    if (m_model) {
        connect(m_model->dictation(), &DictationSession::phaseChanged, this,
                &JourneyPracticeIllustration::refreshStatus);
        connect(m_model, &AppModel::inputJourneyChanged, this, &JourneyPracticeIllustration::refreshStatus);
        connect(m_model->dictation(), &DictationSession::microphoneActivityChanged, this, [this] {
            // While levels come in, the second argument follows the reduced-motion setting, read
            // anew at each change so that switching it takes effect during a dictation.
            m_bars->setActivity(m_model->dictation()->microphoneActivity(), !KitEnvironment::current().reduceMotion());
        });
    }
    KitPainting::followEnvironment(this);
    // Set to the opposite value first, because setCompact returns early when nothing changes;
    // without this the margins, spacing and fonts would not be applied at construction.
    m_compact = !compact;
    setCompact(compact);
    refreshScene();
    refreshStatus();
}

// Applies one of two sets of measures: compact has margins of 16, spacing of 10 and a 14-point
// suggestion, the roomy form has 26, 20 and 16. The text area is switched along with them.
void JourneyPracticeIllustration::setCompact(bool compact)
{
    if (m_compact == compact) {
        return;
    }
    m_compact = compact;
    // The card fills the whole illustration column; its margins are inside the card.
    const int margin = compact ? 16 : 26;
    layout()->setContentsMargins(margin, margin, margin, margin);
    // The cast relies on the constructor having installed a QVBoxLayout; another kind of layout
    // there would make it invalid.
    static_cast<QVBoxLayout*>(layout())->setSpacing(spacingFor(compact));
    m_suggestion->setFont(KitPainting::font(compact ? 14 : 16));
    m_area->setCompact(compact);
}

void JourneyPracticeIllustration::setEmailScene(bool email)
{
    if (m_emailScene == email) {
        return;
    }
    m_emailScene = email;
    refreshScene();
}

// Sets everything that depends on the scene in one go, so header, suggestion and sample row cannot
// disagree. The text area is left alone, and so is the dictation status.
void JourneyPracticeIllustration::refreshScene()
{
    if (m_emailScene) {
        m_header->setSymbol("envelope"_symbol);
        m_header->setText(tr("Email practice"));
        m_suggestion->setText(tr("Try: Please send me the updated proposal by Friday. Thank you!"));
    } else {
        m_header->setSymbol("bubble.left.and.bubble.right"_symbol);
        m_header->setText(tr("Message practice"));
        m_suggestion->setText(tr("Try: Shall we meet tomorrow afternoon at three?"));
    }
    m_chatRow->setVisible(!m_emailScene);
    m_emailRow->setVisible(m_emailScene);
    update();
}

void JourneyPracticeIllustration::refreshStatus()
{
    // A missing model reads as idle and not practiced, which hides the three statuses.
    const DictationPhase phase = m_model ? m_model->dictation()->phase() : DictationPhase::idle;
    const bool practiced = m_model && m_model->inputJourney() && m_model->inputJourney()->practiced;
    const bool listening = phase == DictationPhase::listening;
    const bool processing = phase == DictationPhase::processing;
    if (listening && m_model) {
        // The bars get the current level before they are shown, so they do not appear with the
        // level of an earlier dictation. The false leaves out the motion that the activity handler
        // may ask for.
        m_bars->setActivity(m_model->dictation()->microphoneActivity(), false);
    }
    m_levels->setVisible(listening);
    m_spinner->setVisible(processing);
    // Listening and processing take precedence over an earlier success: starting another practice
    // hides the ready line, and it returns once the phase is neither of the two.
    m_ready->setVisible(!listening && !processing && practiced);
    // The capsule behind the bars is painted here, not by the bars' widget, so a change of
    // visibility needs a repaint of this one.
    update();
}

QRectF JourneyPracticeIllustration::rectOf(const QWidget* child) const
{
    // Mapping is needed because a child may sit deeper than one level. The bubble's own geometry
    // is relative to the chat row: at (0, 0) in a row placed at (26, 90), it has to be painted at
    // (26, 90).
    return QRectF(QRect(child->mapTo(this, QPoint(0, 0)), child->size()));
}

// Runs before the children paint, so these shapes end up beneath the labels and bars. Both
// rectangles are taken from the laid-out children at each paint and follow them when the card is
// resized.
void JourneyPracticeIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    const QRectF card(rect());
    KitPainting::fillRounded(painter, card, cardRadius, Palette::surface(a));
    KitPainting::strokeInside(painter, card, cardRadius, 1.0, Palette::hairline(a));
    // The e-mail scene hides the chat row, and its bubble must not be painted then.
    if (m_chatRow->isVisible()) {
        QColor bubble = Palette::accent(a);
        // The opacity goes on the fill alone, so the label's text above it keeps its full
        // strength.
        bubble.setAlphaF(float(bubbleOpacity));
        KitPainting::fillRounded(painter, rectOf(m_bubble), bubbleRadius, bubble);
    }
    if (m_levels->isVisible()) {
        const QRectF capsule = rectOf(m_levels);
        // A radius of half the height makes the ends full half circles at whatever height the bars
        // give.
        KitPainting::fillRounded(painter, capsule, capsule.height() / 2, Palette::accent(a));
    }
}
