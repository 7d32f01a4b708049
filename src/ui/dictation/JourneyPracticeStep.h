#pragma once

#include <QPointer>
#include <QWidget>

class ActionButton;
class AppModel;
class InputPromptEditor;
class LanguageMenu;
class LinkButton;
class MacSegmentedPicker;

// The practice step of the voice-input guide: the scene (a chat message or an e-mail), the output
// language, the style instructions, and the button that starts a practice dictation into the
// guide's practice area and finishes it; Cancel while one runs. The scene is the guide's: the step
// shows the one it is given and reports the user's choice.
class JourneyPracticeStep : public QWidget
{
    Q_OBJECT
public:
    JourneyPracticeStep(AppModel* model, bool emailScene, QWidget* parent = nullptr);

    static constexpr int spacing = 16;

signals:
    void emailSceneChosen(bool email);

private:
    void dictationClicked();
    void refresh();

    QPointer<AppModel> m_model;
    MacSegmentedPicker* m_scene;
    LanguageMenu* m_language;
    InputPromptEditor* m_prompt;
    ActionButton* m_dictation;
    LinkButton* m_cancel;
};
