#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class LanguageMenu;
class LanguageOption;

// The language step of the voice-input guide: keep the spoken language, or translate the voice; while
// translating, the output-language menu below chooses the language. It follows the cached
// preferences, so a choice made anywhere shows at once.
class JourneyLanguageStep : public QWidget
{
    Q_OBJECT
public:
    explicit JourneyLanguageStep(AppModel* model, QWidget* parent = nullptr);

    // The cached output language is the default one: the same kind and the same tag (both absent, or
    // equal). Any other, a target without a tag included, translates.
    static bool keepsSpokenLanguage(const AppModel& model);
    // Translating starts with English; a translation already chosen stays.
    static void translateVoice(AppModel& model);

    static constexpr int spacing = 14;

private:
    void refresh();

    QPointer<AppModel> m_model;
    LanguageOption* m_keep;
    LanguageOption* m_translate;
    LanguageMenu* m_menu;
};
