#pragma once

#include "dictation/AppModel.h"
#include "ui/dictation/InputPromptEditor.h"
#include "ui/main/InputLanguageHintsView.h"
#include "ui/main/InputPreferencesSheet.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>

class PreferenceLinkRow;

// The links from a page to the voice-input settings kept on the service and to the voice-input tool
// pages: the spoken-language hints and the style instructions open sheets, input history, dictionary
// and shortcuts open their page of the main window and bring the window forward. Every row is off
// while a dictation runs or nobody is signed in.
class InputPreferencesLinks : public QWidget
{
    Q_OBJECT
public:
    explicit InputPreferencesLinks(AppModel& model, QWidget* parent = nullptr);

    // The tool pages of the last three rows, in their order.
    static constexpr std::array<AppModel::Page, 3> toolPages{AppModel::Page::inputHistory, AppModel::Page::dictionary,
                                                             AppModel::Page::snippets};

    static constexpr int dividerInset = 48;
    static constexpr QSize languagesSize{400, 520};
    static constexpr int styleWidth = 440;

private:
    // The sheets' flags.
    bool showingLanguages() const;
    void setShowingLanguages(bool showing);
    bool showingStyle() const;
    void setShowingStyle(bool showing);
    // Selects a tool page and brings the main window forward.
    void openPage(AppModel::Page page);
    void refresh();

    AppModel& m_model;
    // The five rows in order: languages, style, then the tool pages.
    QList<PreferenceLinkRow*> m_rows;
    QPointer<InputPreferencesSheet> m_languages;
    QPointer<InputPreferencesSheet> m_style;
};
