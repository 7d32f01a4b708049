#include "support/KitFixture.h"

#include "LanguageRowButtons.h"
#include "core/InputTargetLanguages.h"
#include "support/FindWidget.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LanguageList.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/TranslationLanguageButton.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QStringList sixFavorites{"en", "zh-Hans", "ja", "fr", "de", "es"};

// A list the test shows, recording what it reports.
class LanguageListTest : public KitFixture
{
protected:
    LanguageList& show(const std::optional<QString>& selected, const QStringList& favorites, bool allowsOriginal = true,
                       bool stars = true)
    {
        LanguageList::ToggleFavorite toggle;
        if (stars) {
            toggle = [this](const QString& code) { toggled.append(code); };
        }
        list = std::make_unique<LanguageList>(
            QStringLiteral("Output language"), selected, favorites, allowsOriginal, toggle,
            [this](const std::optional<QString>& code) { selections.push_back(code); });
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return *list;
    }

    // Whether the list shows its "No matching languages" state; a left one waits, hidden, for deletion.
    static bool showsEmptyState(const LanguageList& list)
    {
        for (const QWidget* box : list.findChildren<QWidget*>(QStringLiteral("noMatchingLanguages"))) {
            if (box->isVisibleTo(&list)) {
                return true;
            }
        }
        return false;
    }

    static QString nameOf(const QString& code)
    {
        for (const auto& language : InputTargetLanguages::all()) {
            if (LanguageList::interfaceCode(language.code) == LanguageList::interfaceCode(code)) {
                return language.name;
            }
        }
        return code;
    }

    std::unique_ptr<LanguageList> list;
    QStringList toggled;
    std::vector<std::optional<QString>> selections;
};

TEST_F(LanguageListTest, HasItsFixedSizeAndMakesOnlyTheRowsInView)
{
    LanguageList& shown = show(std::nullopt, {"en", "zh-Hans", "ja"});
    EXPECT_EQ(shown.size(), QSize(344, 460));
    // The original entry, three favourites and 106 others could be rows; only those near the view are.
    EXPECT_LT(shown.rows().size(), 60);
    EXPECT_EQ(shown.languageList().size(), 106);

    QScrollBar* bar = shown.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const QString last = InputTargetLanguages::all().last().name;
    ASSERT_FALSE(shown.rows().isEmpty());
    EXPECT_EQ(shown.rows().last()->name(), last);
    EXPECT_TRUE(shown.rows().last()->isVisible());

    bar->setValue(0);
    screenshotsInLightAndDark(shown, *source, "language-list",
                              [](bool dark) { return Palette::surface(dark ? Appearance::dark : Appearance::light); });
}

// A query that trims to nothing counts as empty.
class BlankQuery : public LanguageListTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(BlankQuery, ShowsTheOriginalEntryTheFavouritesAndBothHeaders)
{
    LanguageList& shown = show(std::nullopt, {"en", "zh", "ja"});
    shown.setQuery(QString::fromUtf8(GetParam()));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.headers(), (QStringList{"Favorites", "All languages"}));
    LanguageOptionRow* original = shown.rowFor(std::nullopt);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->name(), QStringLiteral("Original language"));
    EXPECT_TRUE(original->state().selected);
    EXPECT_EQ(starButton(original), nullptr);
    // The favourites, in stored order; "zh" under the name of Simplified Chinese, which "All
    // languages" then leaves out.
    const QList<LanguageOptionRow*> rows = shown.rows();
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[1]->name(), QStringLiteral("English"));
    EXPECT_EQ(rows[2]->name(), QStringLiteral("Simplified Chinese"));
    EXPECT_EQ(rows[3]->name(), nameOf("ja"));
    for (const auto& entry : shown.languageList()) {
        EXPECT_NE(entry.code, QStringLiteral("zh-Hans"));
        EXPECT_NE(entry.code, QStringLiteral("en"));
    }
    EXPECT_FALSE(showsEmptyState(shown));
}

INSTANTIATE_TEST_SUITE_P(LanguageList, BlankQuery, ::testing::Values("", " ", "   ", " \n\t "));

struct SearchCase
{
    const char* query;
    // Interface codes that must be among the results, and the number of results (-1: any).
    QStringList found;
    int count;
};

class Search : public LanguageListTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(Search, FiltersTheCatalogueAndHidesTheSections)
{
    LanguageList& shown = show(std::nullopt, {"en", "zh-Hans"});
    // Typed as an input method would (QTest types ASCII only).
    shown.searchField()->input()->insert(QString::fromUtf8(GetParam().query));
    QCoreApplication::processEvents();
    QStringList codes;
    for (const auto& entry : shown.languageList()) {
        codes.append(entry.code);
    }
    for (const QString& code : GetParam().found) {
        EXPECT_TRUE(codes.contains(code)) << code.toStdString() << " not in " << codes.join(',').toStdString();
    }
    if (GetParam().count >= 0) {
        EXPECT_EQ(codes.size(), GetParam().count) << codes.join(',').toStdString();
    }
    EXPECT_TRUE(shown.headers().isEmpty());
    EXPECT_EQ(shown.rowFor(std::nullopt), nullptr);
    EXPECT_EQ(showsEmptyState(shown), GetParam().count == 0);
    if (GetParam().count == 0) {
        EXPECT_TRUE(shown.rows().isEmpty());
        takeScreenshot(shown, "language-list-no-match", Palette::surface(Appearance::light));
    }
}

INSTANTIATE_TEST_SUITE_P(LanguageList, Search,
                         ::testing::Values(SearchCase{"zh-Hans", {"zh-Hans"}, 1},  // the code in interface form
                                           SearchCase{"  hebrew ", {"he"}, 1},     // trimmed, any case
                                           SearchCase{"Français", {"fr"}, -1},     // a native name
                                           SearchCase{"chinese", {"zh-Hans"}, -1}, // a favourite among the results
                                           SearchCase{"xyzzy", {}, 0}));           // nothing: the empty state

TEST_F(LanguageListTest, WhileSearchingAFavouriteStoredInTheServiceSpellingShowsAFilledStarThatRemovesIt)
{
    LanguageList& shown = show(std::nullopt, {"zh"});
    shown.setQuery(QStringLiteral("Simplified"));
    QCoreApplication::processEvents();
    LanguageOptionRow* row = shown.rowFor(QStringLiteral("zh-Hans"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->state().favorite);
    EXPECT_EQ(starButton(row)->accessibleName(), QStringLiteral("Remove favorite: Simplified Chinese"));
    // Its star removes the stored "zh" rather than adding "zh-Hans" beside it.
    QTest::mouseClick(starButton(row), Qt::LeftButton);
    EXPECT_EQ(toggled, QStringList{"zh"});
}

struct FavoriteLimitCase
{
    int favorites;
    bool othersEnabled;
};

class FavoriteLimit : public LanguageListTest, public ::testing::WithParamInterface<FavoriteLimitCase>
{
};

TEST_P(FavoriteLimit, AFullListDisablesOnlyTheStarsOfTheOthers)
{
    LanguageList& shown = show(std::nullopt, sixFavorites.mid(0, GetParam().favorites));
    for (LanguageOptionRow* row : shown.rows()) {
        if (!starButton(row)) {
            continue;
        }
        if (row->state().favorite) {
            EXPECT_TRUE(starButton(row)->isEnabled()) << row->name().toStdString();
        } else {
            EXPECT_EQ(starButton(row)->isEnabled(), GetParam().othersEnabled) << row->name().toStdString();
        }
    }
    // A disabled star takes no click; a favourite's star still removes it.
    LanguageOptionRow* italian = shown.rowFor(QStringLiteral("it"));
    ASSERT_NE(italian, nullptr);
    QTest::mouseClick(starButton(italian), Qt::LeftButton);
    LanguageOptionRow* english = shown.rowFor(QStringLiteral("en"), true);
    ASSERT_NE(english, nullptr);
    QTest::mouseClick(starButton(english), Qt::LeftButton);
    const QStringList expected = GetParam().othersEnabled ? QStringList{"it", "en"} : QStringList{"en"};
    EXPECT_EQ(toggled, expected);
    if (!GetParam().othersEnabled) {
        takeScreenshot(shown, "language-list-full-favorites", Palette::surface(Appearance::light));
    }
}

INSTANTIATE_TEST_SUITE_P(LanguageList, FavoriteLimit,
                         ::testing::Values(FavoriteLimitCase{5, true}, FavoriteLimitCase{6, false}));

TEST_F(LanguageListTest, WithoutFavouritesTheAllLanguagesHeaderHasNoExtraSpace)
{
    LanguageList& shown = show(QStringLiteral("fr"), {});
    EXPECT_EQ(shown.headers(), QStringList{"All languages"});
    auto* header = shown.findChild<KitLabel*>(QStringLiteral("languageSectionHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->contentsMargins().top(), 4);

    LanguageList& withFavorites = show(QStringLiteral("fr"), {"en"});
    int allLanguagesTop = -1;
    for (auto* label : withFavorites.findChildren<KitLabel*>(QStringLiteral("languageSectionHeader"))) {
        if (label->isVisible() && label->text() == QStringLiteral("All languages")) {
            allLanguagesTop = label->contentsMargins().top();
        }
    }
    EXPECT_EQ(allLanguagesTop, 16);
}

TEST_F(LanguageListTest, ClicksReportTheCodeInInterfaceFormAndTheStarTheStoredCode)
{
    LanguageList& shown = show(QStringLiteral("zh"), {"zh", "iw"});
    // The selection is compared in interface form: the favourite row of "zh" carries the checkmark.
    LanguageOptionRow* chinese = shown.rowFor(QStringLiteral("zh"), true);
    ASSERT_NE(chinese, nullptr);
    EXPECT_TRUE(chinese->state().selected);
    EXPECT_TRUE(chooseButton(chinese)->isChecked());
    EXPECT_FALSE(shown.rowFor(std::nullopt)->state().selected);

    QTest::mouseClick(chooseButton(chinese), Qt::LeftButton);
    QTest::mouseClick(starButton(shown.rowFor(QStringLiteral("iw"), true)), Qt::LeftButton);
    QTest::mouseClick(chooseButton(shown.rowFor(std::nullopt)), Qt::LeftButton);
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[0], QStringLiteral("zh-Hans"));
    EXPECT_EQ(selections[1], std::nullopt);
    EXPECT_EQ(toggled, QStringList{"iw"});
    screenshotsInLightAndDark(shown, *source, "language-list-selected",
                              [](bool dark) { return Palette::surface(dark ? Appearance::dark : Appearance::light); });
}

TEST_F(LanguageListTest, ALongNameStaysOnOneLineCutAtItsEnd)
{
    LanguageList& shown = show(std::nullopt, {});
    LanguageOptionRow* row = shown.rows().value(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), LanguageOptionRow::minimumRowHeight);
    EXPECT_EQ(chooseButton(row)->toolTip(), row->name());
}

class TranslationLanguageButtonTest : public KitFixture
{
protected:
    // The button's popover while it is shown; a closed one waits, hidden, for its deletion.
    static PopoverFrame* shownPopover(const TranslationLanguageButton* button)
    {
        for (PopoverFrame* popover :
             button->findChildren<PopoverFrame*>(QStringLiteral("translationLanguagePopover"))) {
            if (popover->isVisible()) {
                return popover;
            }
        }
        return nullptr;
    }
    static LanguageList* shownList(const TranslationLanguageButton* button)
    {
        return find<LanguageList>(shownPopover(button), QStringLiteral("languageList"));
    }
};

TEST_F(TranslationLanguageButtonTest, ChoosingSimplifiedChineseStoresTheCatalogueCode)
{
    QWidget window;
    window.resize(320, 120);
    auto* button = new TranslationLanguageButton(QStringLiteral("To"), QStringLiteral("en"), &window);
    button->setGeometry(20, 20, 280, button->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_GE(button->height(), TranslationLanguageButton::minimumHeight);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("To: English"));
    QSignalSpy changes(button, &TranslationLanguageButton::selectionChanged);
    takeScreenshot(*button, "translation-language-button", Palette::pageBackground(Appearance::light));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(shownPopover(button), nullptr);
    LanguageList* list = shownList(button);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findChild<KitLabel*>(QStringLiteral("languageListTitle"))->text(),
              QStringLiteral("Choose language"));
    EXPECT_EQ(list->rowFor(std::nullopt), nullptr);
    EXPECT_TRUE(list->headers() == QStringList{"All languages"});
    EXPECT_TRUE(list->rowFor(QStringLiteral("en"))->state().selected);
    EXPECT_EQ(starButton(list->rowFor(QStringLiteral("en"))), nullptr);
    takeScreenshot(*shownPopover(button), "translation-language-popover", Palette::pageBackground(Appearance::light));

    QTest::keyClicks(list->searchField()->input(), QStringLiteral("zh-Hans"));
    LanguageOptionRow* chinese = list->rowFor(QStringLiteral("zh-Hans"));
    ASSERT_NE(chinese, nullptr);
    QTest::mouseClick(chooseButton(chinese), Qt::LeftButton);
    EXPECT_EQ(button->selection(), QStringLiteral("zh"));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toString(), QStringLiteral("zh"));
    EXPECT_EQ(shownPopover(button), nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("To: Simplified Chinese"));

    // Reopening starts with an empty search, and the stored "zh" marks Simplified Chinese.
    QCoreApplication::processEvents();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(shownPopover(button), nullptr);
    EXPECT_TRUE(shownList(button)->query().isEmpty());
    EXPECT_TRUE(shownList(button)->isSelected(QStringLiteral("zh-Hans")));
    QTest::keyClick(shownPopover(button), Qt::Key_Escape);
    EXPECT_EQ(shownPopover(button), nullptr);
}

TEST_F(TranslationLanguageButtonTest, ASelectionOutsideTheCatalogueShowsTheCodeItself)
{
    TranslationLanguageButton button(QStringLiteral("From"), QStringLiteral("tlh"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("From: tlh"));
    button.setSelection(QStringLiteral("iw"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("From: Hebrew"));
}

} // namespace
