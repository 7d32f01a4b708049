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

    static constexpr int spacing = 14;

private:
    void refresh();

    QPointer<AppModel> m_model;
    LanguageOption* m_keep;
    LanguageOption* m_translate;
    LanguageMenu* m_menu;
};
