#include "dictation/SidebarPages.h"

#include "core/DictationTexts.h"
#include "core/InputStrings.h"

QString SidebarPages::rawValue(Page page)
{
    switch (page) {
    case Page::home:
        return QStringLiteral("home");
    case Page::translation:
        return QStringLiteral("translation");
    case Page::crossApp:
        return QStringLiteral("crossApp");
    case Page::localVideo:
        return QStringLiteral("localVideo");
    case Page::history:
        return QStringLiteral("history");
    case Page::inputHistory:
        return QStringLiteral("inputHistory");
    case Page::dictionary:
        return QStringLiteral("dictionary");
    case Page::snippets:
        return QStringLiteral("snippets");
    case Page::settings:
        return QStringLiteral("settings");
    case Page::account:
        return QStringLiteral("account");
    }
    return {};
}

QString SidebarPages::title(Page page)
{
    switch (page) {
    case Page::home:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Keyboard translation"));
    case Page::translation:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Real-time translation"));
    case Page::crossApp:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Cross-App Translation"));
    case Page::localVideo:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Local video translation"));
    case Page::history:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "History"));
    case Page::inputHistory:
        // The input history screen's own title, from the voice-input core's texts.
        return InputStrings::inputHistory();
    case Page::dictionary:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Dictionary"));
    case Page::snippets:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Shortcuts"));
    case Page::settings:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Settings"));
    case Page::account:
        return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Account"));
    }
    return {};
}

QString SidebarPages::systemImage(Page page)
{
    switch (page) {
    case Page::home:
        return QStringLiteral("keyboard");
    case Page::translation:
        return QStringLiteral("mic.fill");
    case Page::crossApp:
        return QStringLiteral("play.tv.fill");
    case Page::localVideo:
        return QStringLiteral("film.fill");
    case Page::history:
        return QStringLiteral("clock");
    case Page::inputHistory:
        return QStringLiteral("text.bubble");
    case Page::dictionary:
        return QStringLiteral("character.book.closed");
    case Page::snippets:
        return QStringLiteral("text.badge.plus");
    case Page::settings:
        return QStringLiteral("gear");
    case Page::account:
        return QStringLiteral("person.crop.circle");
    }
    return {};
}

bool SidebarPages::isInputPage(Page page)
{
    return page == Page::inputHistory || page == Page::dictionary || page == Page::snippets;
}

SidebarPages::Page SidebarPages::page(TranslationMode mode)
{
    switch (mode) {
    case TranslationMode::microphone:
    case TranslationMode::conversation:
        return Page::translation;
    case TranslationMode::systemAudio:
        return Page::crossApp;
    case TranslationMode::media:
        return Page::localVideo;
    }
    return Page::translation;
}
