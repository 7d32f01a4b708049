/*
 * Holds the controls of a practice dictation and enables them according to the session's phase.
 * The main button starts or finishes, Cancel resets, and each phaseChanged runs refresh, so the
 * clicks themselves alter no control. The scene choice is handed to the owner by a signal, while
 * the style instructions are saved to the preferences and come back through cacheChanged.
 */
#include "ui/dictation/JourneyPracticeStep.h"

#include "dictation/AppModel.h"
#include "ui/dictation/InputPromptEditor.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/Symbols.h"

#include <QVBoxLayout>

namespace {

// Reads the saved instructions from the preferences' cache; without a model the text is empty.
QString customPrompt(const AppModel* model)
{
    return model ? model->preferences()->cache().preferences.preferences.customPrompt : QString();
}

} // namespace

JourneyPracticeStep::JourneyPracticeStep(AppModel* model, bool emailScene, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    const auto sceneName = [](const QVariant& value) {
        return value.toBool() ? JourneyPracticeStep::tr("Email") : JourneyPracticeStep::tr("Chat");
    };
    // The scene is carried as a bool, false for chat and true for e-mail, in the picker's values
    // as well as in emailSceneChosen.
    m_scene = new MacSegmentedPicker(tr("Practice scene"), {false, true}, sceneName, emailScene, this);
    m_scene->setObjectName(QStringLiteral("journey-practice-scene"));
    column->addWidget(m_scene);

    m_language = new LanguageMenu(model, false, LanguageEdits::of(model), this);
    column->addWidget(m_language, 0, Qt::AlignLeft);

    // The save callback holds its own guarded pointer instead of this step, so it does nothing
    // once the model is gone and does not depend on the step's members.
    const QPointer<AppModel> saver(model);
    m_prompt = new InputPromptEditor(
        customPrompt(model),
        [saver](const QString& text) {
            if (saver) {
                auto setting = saver->preferences()->setCustomPrompt(text);
                Q_UNUSED(setting);
            }
        },
        this);
    column->addWidget(m_prompt);

    m_dictation = new ActionButton(tr("Try dictation"), true, ActionButton::Role::none, this);
    m_dictation->setObjectName(QStringLiteral("journey-practice-dictation"));
    column->addWidget(m_dictation, 0, Qt::AlignLeft);
    m_cancel = new LinkButton(tr("Cancel"), 14, this);
    m_cancel->setObjectName(QStringLiteral("journey-practice-cancel"));
    m_cancel->setInk(KitLabel::Ink::primary);
    column->addWidget(m_cancel, 0, Qt::AlignLeft);
    // Height to spare goes below the controls, never between them.
    column->addStretch(1);

    connect(m_scene, &MacSegmentedPicker::selectionChanged, this,
            [this](const QVariant& value) { emit emailSceneChosen(value.toBool()); });
    connect(m_dictation, &QAbstractButton::clicked, this, &JourneyPracticeStep::dictationClicked);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->resetDictation();
        }
    });
    if (m_model) {
        connect(m_model->dictation(), &DictationSession::phaseChanged, this, &JourneyPracticeStep::refresh);
        // A save comes back as the new saved text.
        connect(m_model->preferences(), &PreferencesEditor::cacheChanged, this,
                [this] { m_prompt->setValue(customPrompt(m_model)); });
    }
    refresh();
}

// One button serves both ends of a dictation, so the phase at the moment of the click decides.
// Preparing and processing would fall into the start branch; refresh disables the button in those
// phases to keep clicks from getting there.
void JourneyPracticeStep::dictationClicked()
{
    if (!m_model) {
        return;
    }
    if (m_model->dictation()->phase() == DictationPhase::listening) {
        m_model->dictation()->finishDictation();
    } else {
        m_model->dictation()->startDictation(true);
    }
}

void JourneyPracticeStep::refresh()
{
    const DictationPhase phase = m_model ? m_model->dictation()->phase() : DictationPhase::idle;
    const bool busy = isBusy(phase);
    const bool listening = phase == DictationPhase::listening;
    // Scene and instructions are locked while a dictation runs, so neither can be changed here
    // halfway through it.
    m_scene->setEnabled(!busy);
    m_prompt->setEnabled(!busy);
    m_dictation->setText(listening ? tr("Finish") : tr("Try dictation"));
    // The accessible name is set along with the text, so that a screen reader too hears Finish
    // while listening.
    m_dictation->setAccessibleName(m_dictation->text());
    m_dictation->setLeadingSymbol(listening ? "checkmark"_symbol : "mic.fill"_symbol);
    // Listening is a busy phase in which the button stays usable, since it is then the way to
    // finish.
    m_dictation->setEnabled(phase != DictationPhase::preparing && phase != DictationPhase::processing);
    m_cancel->setVisible(busy);
}
