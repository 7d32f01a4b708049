/*
 * Drives the language list, and the button that opens it in a popover, the way a user does: it
 * types into the search field, scrolls, clicks rows and stars, then reads names, headers and
 * checkmarks back from the live widgets. The list tests build their list through one fixture,
 * whose callbacks record chosen and starred codes instead of acting on them. Rows exist just near
 * the view, so a row further down is scrolled to before it is read or clicked. Codes come in two
 * spellings, such as "zh" and "zh-Hans", and many checks concern which one is compared or
 * reported.
 */
#include "support/KitFixture.h"

#include "LanguageRows.h"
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

// The order and the length both matter: `mid(0, 5)` keeps "en" to "de" and drops "es", one short
// of a full list, while all six fill it. "it" must stay out, because the limit test uses Italian
// as a language that is not a favourite.
const QStringList sixFavorites{"en", "zh-Hans", "ja", "fr", "de", "es"};

// A list the test shows, recording what it reports.
class LanguageListTest : public KitFixture
{
protected:
    // Each call replaces the list of the call before and destroys it, so a reference, row or
    // header taken from an earlier list must not be used after a second call. The recorded codes
    // are kept across calls.
    LanguageList& show(const std::optional<QString>& selected, const QStringList& favorites, bool allowsOriginal = true,
                       bool stars = true)
    {
        // Stays empty when `stars` is false, which hands the list no way to toggle a favourite.
        LanguageList::ToggleFavorite toggle;
        if (stars) {
            toggle = [this](const QString& code) { toggled.append(code); };
        }
        list = std::make_unique<LanguageList>(
            QStringLiteral("Output language"), selected, favorites, allowsOriginal, toggle,
            [this](const std::optional<QString>& code) { selections.push_back(code); });
        list->show();
        // An EXPECT, since the ASSERT macros return without a value and do not compile in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return *list;
    }

    // Whether the list shows its "No matching languages" state; a left one waits, hidden, for deletion.
    static bool showsEmptyState(const LanguageList& list)
    {
        // Visibility is asked relative to the list, so the answer depends on the box and its
        // parents up to the list, not on whether the list's own window is on screen.
        for (const QWidget* box : list.findChildren<QWidget*>(QStringLiteral("noMatchingLanguages"))) {
            if (box->isVisibleTo(&list)) {
                return true;
            }
        }
        return false;
    }

    // Types `text` into the list's search field, as an input method would (QTest types ASCII only).
    static void search(const LanguageList& list, const QString& text)
    {
        // `insert` adds at the cursor and keeps the text already there, so a second call on the
        // same list extends the query rather than replacing it. Events are then processed so that
        // work the list has queued is done before the caller reads its rows.
        find<QLineEdit>(&list, QStringLiteral("searchInput"))->insert(text);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<LanguageList> list;
    // Codes of the clicked stars, in click order and in the spelling the list passed on.
    QStringList toggled;
    // Choices in click order; nullopt stands for the original-language entry.
    std::vector<std::optional<QString>> selections;
};

TEST_F(LanguageListTest, HasItsFixedSizeAndMakesOnlyTheRowsInView)
{
    LanguageList& shown = show(std::nullopt, {"en", "zh-Hans", "ja"});
    EXPECT_EQ(shown.size(), QSize(344, 460));
    // The original entry, three favourites and 106 others could be rows; only those near the view are.
    EXPECT_LT(madeRows(&shown).size(), 60);
    // Counts by scrolling through the whole list and keeping the rows placed below the "All
    // languages" header, so neither the original entry nor the three favourites are in the 106. It
    // leaves the list at its end.
    EXPECT_EQ(everyRowName(&shown, true).size(), 106);

    // The bar is set to its end explicitly, so this part does not lean on where the count above
    // stopped. The rows there are made in answer to the scrolling, hence the events processed
    // before they are read.
    QScrollBar* bar = languageScroll(&shown)->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const QString last = InputTargetLanguages::all().last().name;
    ASSERT_FALSE(madeRows(&shown).isEmpty());
    EXPECT_EQ(rowName(madeRows(&shown).last()), last);
    EXPECT_TRUE(madeRows(&shown).last()->isVisible());
    EXPECT_TRUE(inView(languageScroll(&shown), madeRows(&shown).last()));

    // Back to the top, so that the pictures show the title end of the list with its first rows
    // rather than its last ones.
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
    search(shown, QString::fromUtf8(GetParam()));
    EXPECT_EQ(sectionHeaders(&shown), (QStringList{"Favorites", "All languages"}));
    const QList<LanguageOptionRow*> rows = madeRows(&shown);
    // Fatal on purpose: the lines below index up to `rows[3]`, which would be out of range in a
    // shorter list.
    ASSERT_GE(rows.size(), 4);
    LanguageOptionRow* original = rows[0];
    EXPECT_EQ(rowName(original), QStringLiteral("Original language"));
    // The list was given nullopt as its selection, and that marks this entry.
    EXPECT_TRUE(rowChecked(original));
    EXPECT_EQ(starButton(original), nullptr);
    // The favourites, in stored order; "zh" under the name of Simplified Chinese, which "All
    // languages" then leaves out.
    EXPECT_EQ(rowName(rows[1]), QStringLiteral("English"));
    EXPECT_EQ(rowName(rows[2]), QStringLiteral("Simplified Chinese"));
    EXPECT_EQ(rowName(rows[3]), languageName("ja"));
    // Read after the checks on `rows`, because this call scrolls the list to its end.
    const QStringList others = everyRowName(&shown, true);
    EXPECT_FALSE(others.contains(QStringLiteral("Simplified Chinese")));
    EXPECT_FALSE(others.contains(QStringLiteral("English")));
    EXPECT_FALSE(showsEmptyState(shown));
}

INSTANTIATE_TEST_SUITE_P(LanguageList, BlankQuery, ::testing::Values("", " ", "   ", " \n\t "));

struct SearchCase
{
    // UTF-8 bytes, turned into a QString by the test; "Français" would be garbled if they were
    // read as Latin-1.
    const char* query;
    // The names that must be among the results, and the number of results (-1: any).
    QStringList found;
    // Zero asks for more than an empty result: the empty state must show and no row may be left.
    // With -1 just the names in `found` are checked, so additions to the catalogue do not break
    // the case.
    int count;
};

class Search : public LanguageListTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(Search, FiltersTheCatalogueAndHidesTheSections)
{
    // Favourites are given so that there is a "Favorites" section for the search to hide; with
    // none, the header check would prove less.
    LanguageList& shown = show(std::nullopt, {"en", "zh-Hans"});
    search(shown, QString::fromUtf8(GetParam().query));
    EXPECT_TRUE(sectionHeaders(&shown).isEmpty());
    const QStringList names = everyRowName(&shown);
    for (const QString& name : GetParam().found) {
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " not in " << names.join(',').toStdString();
    }
    if (GetParam().count >= 0) {
        EXPECT_EQ(names.size(), GetParam().count) << names.join(',').toStdString();
    }
    // The original entry is not a search result, whatever the query, even though this list offers
    // it.
    EXPECT_FALSE(names.contains(QStringLiteral("Original language")));
    // Checked in both directions: a count of 0 requires the empty state, while 1 and -1 require
    // that it is absent.
    EXPECT_EQ(showsEmptyState(shown), GetParam().count == 0);
    if (GetParam().count == 0) {
        EXPECT_TRUE(madeRows(&shown).isEmpty());
        takeScreenshot(shown, "language-list-no-match", Palette::surface(Appearance::light));
    }
}

INSTANTIATE_TEST_SUITE_P(
    LanguageList, Search,
    ::testing::Values(SearchCase{"zh-Hans", {"Simplified Chinese"}, 1},  // the code in interface form
                      SearchCase{"  hebrew ", {"Hebrew"}, 1},            // trimmed, any case
                      SearchCase{"Français", {"French"}, -1},            // a native name
                      SearchCase{"chinese", {"Simplified Chinese"}, -1}, // a favourite among them
                      SearchCase{"xyzzy", {}, 0}));                      // nothing: the empty state

TEST_F(LanguageListTest, WhileSearchingAFavouriteStoredInTheServiceSpellingShowsAFilledStarThatRemovesIt)
{
    // Stored as "zh", while the row found below stands for the catalogue's Simplified Chinese; the
    // star is filled just because both are compared in one form.
    LanguageList& shown = show(std::nullopt, {"zh"});
    search(shown, QStringLiteral("Simplified"));
    LanguageOptionRow* row = scrollToRow(&shown, QStringLiteral("Simplified Chinese"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(starButton(row), nullptr);
    EXPECT_EQ(starButton(row)->accessibleName(), QStringLiteral("Remove favorite: Simplified Chinese"));
    // Its star removes the stored "zh" rather than adding "zh-Hans" beside it.
    QTest::mouseClick(starButton(row), Qt::LeftButton);
    EXPECT_EQ(toggled, QStringList{"zh"});
}

struct FavoriteLimitCase
{
    // How many codes are taken from the front of `sixFavorites`.
    int favorites;
    bool othersEnabled;
};

class FavoriteLimit : public LanguageListTest, public ::testing::WithParamInterface<FavoriteLimitCase>
{
};

TEST_P(FavoriteLimit, AFullListDisablesOnlyTheStarsOfTheOthers)
{
    LanguageList& shown = show(std::nullopt, sixFavorites.mid(0, GetParam().favorites));
    int favoritesSeen = 0;
    for (LanguageOptionRow* row : madeRows(&shown)) {
        // The original-language row has no star and would otherwise be dereferenced as null below.
        if (!starButton(row)) {
            continue;
        }
        if (rowFavorite(row)) {
            ++favoritesSeen;
            EXPECT_TRUE(starButton(row)->isEnabled()) << rowName(row).toStdString();
        } else {
            EXPECT_EQ(starButton(row)->isEnabled(), GetParam().othersEnabled) << rowName(row).toStdString();
        }
    }
    // Keeps the loop from passing without having met a favourite. No scrolling is needed, as the
    // favourites stand at the top, where rows are made at once.
    EXPECT_EQ(favoritesSeen, GetParam().favorites);
    // A disabled star takes no click; a favourite's star still removes it.
    LanguageOptionRow* italian = scrollToRow(&shown, languageName("it"));
    ASSERT_NE(italian, nullptr);
    // The click lands on the star's centre, which is why the row is first scrolled wholly into
    // view. For Italian, five favourites give a recorded "it" and six give nothing.
    QTest::mouseClick(starButton(italian), Qt::LeftButton);
    LanguageOptionRow* english = scrollToRow(&shown, QStringLiteral("English"));
    ASSERT_NE(english, nullptr);
    QTest::mouseClick(starButton(english), Qt::LeftButton);
    // In click order, Italian before English. The first click does not use up the last free place,
    // because the fixture's callback records the code and leaves the favourites as they were.
    const QStringList expected = GetParam().othersEnabled ? QStringList{"it", "en"} : QStringList{"en"};
    EXPECT_EQ(toggled, expected);
    if (!GetParam().othersEnabled) {
        languageScroll(&shown)->verticalScrollBar()->setValue(0);
        takeScreenshot(shown, "language-list-full-favorites", Palette::surface(Appearance::light));
    }
}

INSTANTIATE_TEST_SUITE_P(LanguageList, FavoriteLimit,
                         ::testing::Values(FavoriteLimitCase{5, true}, FavoriteLimitCase{6, false}));

TEST_F(LanguageListTest, WithoutFavouritesTheAllLanguagesHeaderHasNoExtraSpace)
{
    LanguageList& shown = show(QStringLiteral("fr"), {});
    EXPECT_EQ(sectionHeaders(&shown), QStringList{"All languages"});
    // With a single header in the list, the first one found is the right one; the second half of
    // this test has two and must pick by text.
    auto* header = shown.findChild<KitLabel*>(QStringLiteral("languageSectionHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->contentsMargins().top(), 4);

    // Destroys the first list, so `shown` and `header` are dangling from here on.
    LanguageList& withFavorites = show(QStringLiteral("fr"), {"en"});
    // No real margin is -1, so the final check fails if the header is never found.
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
    // Both favourites are in the stored spelling, which differs from the interface form: "zh"
    // against "zh-Hans", and "iw" for Hebrew.
    LanguageList& shown = show(QStringLiteral("zh"), {"zh", "iw"});
    // The selection is compared in interface form: the favourite row of "zh" carries the checkmark.
    const QList<LanguageOptionRow*> rows = madeRows(&shown);
    ASSERT_GE(rows.size(), 3);
    LanguageOptionRow* original = rows[0];
    LanguageOptionRow* chinese = rows[1];
    LanguageOptionRow* hebrew = rows[2];
    EXPECT_EQ(rowName(original), QStringLiteral("Original language"));
    EXPECT_EQ(rowName(chinese), QStringLiteral("Simplified Chinese"));
    EXPECT_EQ(rowName(hebrew), QStringLiteral("Hebrew"));
    EXPECT_TRUE(chooseButton(chinese)->isChecked());
    EXPECT_FALSE(rowChecked(original));

    QTest::mouseClick(chooseButton(chinese), Qt::LeftButton);
    QTest::mouseClick(starButton(hebrew), Qt::LeftButton);
    QTest::mouseClick(chooseButton(original), Qt::LeftButton);
    // Exactly two, although three buttons are clicked: the star between the two choices must not
    // count as choosing Hebrew.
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
    // `value` gives null instead of failing when there are fewer than three rows. Without
    // favourites, row 0 is the original entry, so this is the second language under the header.
    LanguageOptionRow* row = madeRows(&shown).value(2);
    ASSERT_NE(row, nullptr);
    // A name wrapped onto a second line would make the row taller than its minimum; the tooltip
    // offers the same name the screen reader gets, whatever part of it is drawn.
    EXPECT_EQ(row->height(), LanguageOptionRow::minimumRowHeight);
    EXPECT_EQ(chooseButton(row)->toolTip(), chooseButton(row)->accessibleName());
    EXPECT_FALSE(chooseButton(row)->toolTip().isEmpty());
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
    // Goes through the visible popover, so the list of one closed earlier is not picked up after a
    // reopening.
    static LanguageList* shownList(const TranslationLanguageButton* button)
    {
        return find<LanguageList>(shownPopover(button), QStringLiteral("languageList"));
    }
};

TEST_F(TranslationLanguageButtonTest, ChoosingSimplifiedChineseStoresTheCatalogueCode)
{
    QWidget window;
    window.resize(320, 120);
    // Owned by the window, which deletes it at the end of the test.
    auto* button = new TranslationLanguageButton(QStringLiteral("To"), QStringLiteral("en"), &window);
    button->setGeometry(20, 20, 280, button->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_GE(button->height(), TranslationLanguageButton::minimumHeight);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("To: English"));
    // Connected before the first click, so that the single change expected later covers the
    // opening of the popover as well as the choice.
    QSignalSpy changes(button, &TranslationLanguageButton::selectionChanged);
    takeScreenshot(*button, "translation-language-button", Palette::pageBackground(Appearance::light));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(shownPopover(button), nullptr);
    LanguageList* list = shownList(button);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findChild<KitLabel*>(QStringLiteral("languageListTitle"))->text(),
              QStringLiteral("Choose language"));
    // Null here is the wanted result: the search ran to the end of the list without meeting the
    // entry, since a translation language has to be a real one.
    EXPECT_EQ(scrollToRow(list, QStringLiteral("Original language")), nullptr);
    EXPECT_TRUE(sectionHeaders(list) == QStringList{"All languages"});
    LanguageOptionRow* english = scrollToRow(list, QStringLiteral("English"));
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(rowChecked(english));
    EXPECT_EQ(starButton(english), nullptr);
    // The lookups above left the list scrolled, and the picture should start at its top.
    languageScroll(list)->verticalScrollBar()->setValue(0);
    takeScreenshot(*shownPopover(button), "translation-language-popover", Palette::pageBackground(Appearance::light));

    // Real key events, unlike the fixture's `search`; that works as the text is plain ASCII.
    QTest::keyClicks(find<QLineEdit>(list, QStringLiteral("searchInput")), QStringLiteral("zh-Hans"));
    LanguageOptionRow* chinese = scrollToRow(list, QStringLiteral("Simplified Chinese"));
    ASSERT_NE(chinese, nullptr);
    QTest::mouseClick(chooseButton(chinese), Qt::LeftButton);
    // It took the service's code: it reads as a button given "zh" reads.
    EXPECT_EQ(button->accessibleName(),
              TranslationLanguageButton(QStringLiteral("To"), QStringLiteral("zh")).accessibleName());
    ASSERT_EQ(changes.size(), 1);
    // First argument of the first signal: the row was found by typing "zh-Hans", yet the button
    // reports "zh".
    EXPECT_EQ(changes[0][0].toString(), QStringLiteral("zh"));
    EXPECT_EQ(shownPopover(button), nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("To: Simplified Chinese"));

    // Reopening starts with an empty search, and the stored "zh" marks Simplified Chinese.
    QCoreApplication::processEvents();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(shownPopover(button), nullptr);
    EXPECT_TRUE(find<QLineEdit>(shownList(button), QStringLiteral("searchInput"))->text().isEmpty());
    LanguageOptionRow* chosen = scrollToRow(shownList(button), QStringLiteral("Simplified Chinese"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(rowChecked(chosen));
    // Escape closes the popover without a choice.
    QTest::keyClick(shownPopover(button), Qt::Key_Escape);
    EXPECT_EQ(shownPopover(button), nullptr);
}

TEST_F(TranslationLanguageButtonTest, ASelectionOutsideTheCatalogueShowsTheCodeItself)
{
    // No catalogue entry matches "tlh", so the code stands in for the name; "iw" below does match
    // one and reads as Hebrew.
    TranslationLanguageButton button(QStringLiteral("From"), QStringLiteral("tlh"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("From: tlh"));
    button.setSelection(QStringLiteral("iw"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("From: Hebrew"));
}

} // namespace
