/*
 * Offers the choice between keeping the spoken language and translating it, with the
 * output-language menu shown for translating. A click changes no widget here: it asks the model's
 * preferences for the new setting, and their cacheChanged signal then runs refresh, which sets
 * both options and the menu together.
 */
#include "ui/dictation/JourneyLanguageStep.h"

#include "dictation/AppModel.h"
#include "ui/dictation/LanguageOption.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/Symbols.h"

#include <QVBoxLayout>

JourneyLanguageStep::JourneyLanguageStep(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    m_keep = new LanguageOption("text.bubble"_symbol, tr("Keep original language"), this);
    m_keep->setObjectName(QStringLiteral("journey-keep-language"));
    m_translate = new LanguageOption("character.bubble"_symbol, tr("Translate my voice"), this);
    m_translate->setObjectName(QStringLiteral("journey-translate-voice"));
    m_menu = new LanguageMenu(model, false, LanguageEdits::of(model), this);
    column->addWidget(m_keep);
    column->addWidget(m_translate);
    column->addWidget(m_menu, 0, Qt::AlignLeft);

    connect(m_keep, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            // Passing no language at all is the request to keep what was spoken.
            auto setting = m_model->preferences()->setOutputLanguage(std::nullopt);
            Q_UNUSED(setting);
        }
    });
    connect(m_translate, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            auto translating = m_model->preferences()->translateVoice();
            Q_UNUSED(translating);
        }
    });
    if (m_model) {
        connect(m_model->preferences(), &PreferencesEditor::cacheChanged, this, &JourneyLanguageStep::refresh);
    }
    // The signal reports later changes, so the first state has to be read by hand.
    refresh();
}

void JourneyLanguageStep::refresh()
{
    // Without a model the step counts as keeping: the first option is selected and the menu stays
    // hidden.
    const bool keeps = !m_model || m_model->preferences()->keepsSpokenLanguage();
    m_keep->setSelected(keeps);
    m_translate->setSelected(!keeps);
    m_menu->setVisible(!keeps);
}
