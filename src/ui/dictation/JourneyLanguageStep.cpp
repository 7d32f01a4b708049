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
            auto setting = m_model->preferences()->setOutputLanguage(std::nullopt);
            Q_UNUSED(setting);
        }
    });
    connect(m_translate, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            translateVoice(*m_model);
        }
    });
    if (m_model) {
        connect(m_model->preferences(), &PreferencesEditor::cacheChanged, this, &JourneyLanguageStep::refresh);
    }
    refresh();
}

bool JourneyLanguageStep::keepsSpokenLanguage(const AppModel& model)
{
    const OutputLanguage& output = model.preferences()->cache().preferences.preferences.output.language;
    const OutputLanguage standard = OutputLanguage::preserveKind();
    return output.kind == standard.kind && output.tag == standard.tag;
}

void JourneyLanguageStep::translateVoice(AppModel& model)
{
    if (!keepsSpokenLanguage(model)) {
        return;
    }
    const auto english = [](InputPreferences& preferences) {
        PreferencesEditor::applyOutputLanguage(preferences, QStringLiteral("en"));
    };
    auto updating = model.preferences()->updatePreferences(english);
    Q_UNUSED(updating);
}

void JourneyLanguageStep::refresh()
{
    const bool keeps = !m_model || keepsSpokenLanguage(*m_model);
    m_keep->setSelected(keeps);
    m_translate->setSelected(!keeps);
    m_menu->setVisible(!keeps);
}
