#pragma once

#include "core/TranslationMode.h"
#include "dictation/AppModel.h"

#include <QString>

#include <array>

// The sidebar's table of the main window's pages: their order, raw names, titles and symbols.
class SidebarPages
{
public:
    using Page = AppModel::Page;

    SidebarPages() = delete;

    static constexpr std::array<Page, 10> pages{Page::home,     Page::translation,  Page::crossApp,   Page::localVideo,
                                                Page::history,  Page::inputHistory, Page::dictionary, Page::snippets,
                                                Page::settings, Page::account};
    // "crossApp", ...
    static QString rawValue(Page page);
    // The sidebar's title in the current locale's language.
    static QString title(Page page);
    // The name of the page's icon.
    static QString systemImage(Page page);
    // True for the three voice-input pages (input history, dictionary, snippets).
    static bool isInputPage(Page page);
    // The page that shows a session of `mode`: the live page shows speech and conversation.
    static Page page(TranslationMode mode);
};
