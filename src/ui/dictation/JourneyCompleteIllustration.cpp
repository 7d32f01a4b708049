/*
 * Stacks an artwork, a slogan and the productivity card in one column and passes new figures from
 * the model to the card. heightFor works out a combination of spacing and card form without
 * applying it, while setCompact and setCardStacked apply them separately, so an owner can measure
 * first and switch afterwards.
 */
#include "ui/dictation/JourneyCompleteIllustration.h"

#include "dictation/AppModel.h"
#include "ui/dictation/InputProductivityView.h"
#include "ui/kit/KitLabel.h"
#include "ui/onboarding/ReadyToExploreArtwork.h"

#include <QVBoxLayout>

JourneyCompleteIllustration::JourneyCompleteIllustration(AppModel* model, bool compact, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacingFor(compact));
    m_artwork = new ReadyToExploreArtwork(true, this);
    m_artwork->setObjectName(QStringLiteral("journey-ready-artwork"));
    m_slogan = new KitLabel(tr("Less typing. More you."), 26, QFont::DemiBold, KitLabel::Ink::primary, this);
    m_slogan->setObjectName(QStringLiteral("journey-complete-slogan"));
    m_slogan->setAlignment(Qt::AlignHCenter);
    m_slogan->setWordWrap(true);
    // Without a model the card gets default figures. It starts stacked whatever `compact` says.
    m_productivity = new InputProductivityView(model ? model->productivity() : InputProductivity{}, true, this);
    column->addWidget(m_artwork, 0, Qt::AlignHCenter);
    column->addWidget(m_slogan);
    column->addWidget(m_productivity, 0, Qt::AlignHCenter);

    if (m_model) {
        connect(m_model, &AppModel::productivityChanged, this,
                [this] { m_productivity->setMetrics(m_model->productivity()); });
    }
}

void JourneyCompleteIllustration::setCompact(bool compact)
{
    // The cast relies on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->setSpacing(spacingFor(compact));
}

void JourneyCompleteIllustration::setCardStacked(bool stacked)
{
    m_productivity->setVertical(stacked);
}

// Mirrors the column, three items and two gaps, so a new row needs a term here. With an artwork of
// 200, a slogan of 34 and a card of 50, the compact spacing gives 200 + 12 + 34 + 12 + 50 = 308
// and the full one 344.
int JourneyCompleteIllustration::heightFor(int width, bool compact, bool cardStacked) const
{
    return m_artwork->minimumHeight() + spacingFor(compact) + m_slogan->heightForWidth(width) + spacingFor(compact) +
           m_productivity->heightFor(cardStacked, width);
}
