/*
 * Builds two symbol rows and a note, then fills the rows from the model. Each connected signal
 * leads to the same refresh, which reads both values anew instead of taking them from the signal,
 * so the order in which the signals arrive does not matter.
 */
#include "ui/dictation/JourneyCompleteStep.h"

#include "core/InputLanguages.h"
#include "dictation/AppModel.h"
#include "ui/dictation/SymbolLabel.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/ShortcutLabels.h"
#include "ui/kit/Symbols.h"

#include <QVBoxLayout>

JourneyCompleteStep::JourneyCompleteStep(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    m_language = new SymbolLabel("globe"_symbol, QString(), textPixels, QFont::Medium, KitLabel::Ink::primary, this);
    m_language->setObjectName(QStringLiteral("journey-complete-language"));
    m_shortcut = new SymbolLabel("keyboard"_symbol, QString(), textPixels, QFont::Medium, KitLabel::Ink::primary, this);
    m_shortcut->setObjectName(QStringLiteral("journey-complete-shortcut"));
    m_reopen = new KitLabel(tr("You can reopen this guide from Keyboard translation or Settings."), 13, QFont::Normal,
                            KitLabel::Ink::secondary, this);
    m_reopen->setObjectName(QStringLiteral("journey-complete-reopen"));
    m_reopen->setWordWrap(true);
    column->addWidget(m_language);
    column->addWidget(m_shortcut);
    column->addWidget(m_reopen);
    // Takes the spare height, so the rows stay at the top beside a taller neighbour.
    column->addStretch(1);

    if (m_model) {
        connect(m_model->preferences(), &PreferencesEditor::cacheChanged, this, &JourneyCompleteStep::refresh);
        // The phase counts as well because the output language in effect can be that of a running
        // dictation.
        connect(m_model->dictation(), &DictationSession::phaseChanged, this, &JourneyCompleteStep::refresh);
        connect(m_model->dictation(), &DictationSession::shortcutChoiceChanged, this, &JourneyCompleteStep::refresh);
    }
    // The signals report later changes only, so the rows, made with empty texts, are filled once
    // here.
    refresh();
}

void JourneyCompleteStep::refresh()
{
    // Without a model the rows stay empty; if the model goes away later, they keep their last
    // texts.
    if (!m_model) {
        return;
    }
    m_language->setText(InputLanguages::displayName(m_model->outputLanguage().tag));
    m_shortcut->setText(ShortcutLabels::label(m_model->dictation()->shortcutChoice()));
}
