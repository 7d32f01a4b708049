#include "dictation/SidebarPages.h"

#include <QSet>

#include <gtest/gtest.h>

// Every page of the sidebar has a name, a title and a symbol of its own, in the sidebar's order.
TEST(SidebarPages, EveryPageHasItsOwnNameTitleAndSymbol)
{
    QSet<QString> names;
    QSet<QString> titles;
    QSet<QString> symbols;
    for (const SidebarPages::Page page : SidebarPages::pages) {
        names.insert(SidebarPages::rawValue(page));
        titles.insert(SidebarPages::title(page));
        symbols.insert(SidebarPages::systemImage(page));
    }
    EXPECT_EQ(names.size(), qsizetype(SidebarPages::pages.size()));
    EXPECT_EQ(titles.size(), qsizetype(SidebarPages::pages.size()));
    EXPECT_EQ(symbols.size(), qsizetype(SidebarPages::pages.size()));
    EXPECT_FALSE(names.contains(QString()));
    EXPECT_EQ(SidebarPages::pages.front(), SidebarPages::Page::home);
    EXPECT_EQ(SidebarPages::pages.back(), SidebarPages::Page::account);
    EXPECT_EQ(SidebarPages::title(SidebarPages::Page::crossApp), QStringLiteral("Cross-App Translation"));
    EXPECT_EQ(SidebarPages::systemImage(SidebarPages::Page::crossApp), QStringLiteral("play.tv.fill"));
}

TEST(SidebarPages, OnlyTheVoiceInputPagesAreInputPages)
{
    QList<SidebarPages::Page> input;
    for (const SidebarPages::Page page : SidebarPages::pages) {
        if (SidebarPages::isInputPage(page)) {
            input.append(page);
        }
    }
    EXPECT_EQ(input, (QList<SidebarPages::Page>{SidebarPages::Page::inputHistory, SidebarPages::Page::dictionary,
                                                SidebarPages::Page::snippets}));
}

// A session shows on its mode's page: speech and conversation share the live page.
TEST(SidebarPages, EachTranslationModeShowsOnItsPage)
{
    EXPECT_EQ(SidebarPages::page(TranslationMode::microphone), SidebarPages::Page::translation);
    EXPECT_EQ(SidebarPages::page(TranslationMode::conversation), SidebarPages::Page::translation);
    EXPECT_EQ(SidebarPages::page(TranslationMode::systemAudio), SidebarPages::Page::crossApp);
    EXPECT_EQ(SidebarPages::page(TranslationMode::media), SidebarPages::Page::localVideo);
}
