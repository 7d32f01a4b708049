/*
 * Drives a block of five preference rows, and the two sheets they open, with synthetic clicks and
 * keys over an app model built on fakes. A test calls `open()` first, which starts the model and
 * shows the rows in a window; `openLanguages()`, `tap()` and `choose()` build on that. Input goes
 * in through the widgets, and the outcome is read back from the widgets and from the model's
 * preferences cache. Changes to the model finish asynchronously, so tests await the task or serve
 * events until the cache shows the new value. Parameterized suites repeat the same steps for the
 * tool pages, search texts and keys.
 */
#include "ui/main/InputPreferencesLinks.h"
#include "support/ActionButtonLook.h"
#include "support/AppModelFixture.h"
#include "support/FieldInput.h"
#include "support/FindWidget.h"

#include "core/InputLanguages.h"
#include "support/FindWidget.h"
#include "support/WidgetScreenshot.h"
#include "ui/dictation/InputPromptEditor.h"
#include "ui/dictation/PlainTextField.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Card.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/Symbols.h"
#include "ui/main/InputLanguageHintsView.h"
#include "ui/main/InputPreferencesSheet.h"
#include "ui/main/LanguageHintDelegate.h"
#include "ui/main/PreferenceLinkRow.h"

#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Page = AppModel::Page;

// The links in a card of a window of their own over the central model of fakes, signed in (through
// the stored session) unless a test says otherwise.
class InputPreferencesLinksTest : public AppModelFixture
{
public:
    // Only prepares the surroundings; the model is started by `open()`, so that a test can choose
    // the signed-in state first.
    void SetUp() override
    {
        // The scheme and the kit environment are in place before a widget exists, so the symbols
        // are compared and the windows first drawn in light colours.
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        serveSync();
    }

    // Deleting the window takes the card and the links with it, while the fixture's model they
    // refer to still exists. A test that never opened a window leaves a null pointer here, which
    // `delete` accepts.
    void TearDown() override { delete window; }

    // Has to run before anything that uses `links` or `window`. With `signedIn` false no session
    // is stored, so the model starts without a user.
    void open(bool signedIn = true)
    {
        // The session and the user's settings are written before `start()`, because the model
        // picks up its account from what is stored when it starts.
        if (signedIn) {
            settings->setValue(AppModel::inputGuideKey(user), true);
            settings->setValue(QStringLiteral("accountIsGuest"), false);
            storeSession();
        }
        start();
        // Checks both directions: a user where one was asked for and none otherwise. Without it a
        // failed sign-in would show up later as rows that do not react.
        ASSERT_EQ(model->account()->userID().has_value(), signedIn);
        window = new QWidget;
        auto* column = new QVBoxLayout(window);
        column->setContentsMargins(28, 28, 28, 28);
        auto* card = new Card(window);
        links = new InputPreferencesLinks(*model, card);
        card->contentLayout()->addWidget(links);
        column->addWidget(card);
        column->addStretch(1);
        window->resize(560, 420);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // Clicks 60 pixels from the left edge at mid-height, so the same point works for a row of any
    // height. The event goes straight to the row, also when it is disabled.
    void click(PreferenceLinkRow* row) { QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2)); }

    // The newest window of that name over `parent`: a closed sheet or alert goes only once the event
    // loop deletes it, and a new one is made for every opening.
    template <typename T>
    static T* newest(const QWidget* parent, const char* name)
    {
        // Children are listed in the order they were added, so the last match is the latest
        // opening. The search stays at direct children, so a sheet or alert must be parented
        // directly to the widget passed in.
        const QList<T*> found = parent->findChildren<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        return found.isEmpty() ? nullptr : found.last();
    }
    template <typename T>
    static bool shown(const QWidget* parent, const char* name)
    {
        // A closed window may still exist until it is deleted, so existence alone does not count
        // as shown; it must be visible too.
        const T* window = newest<T>(parent, name);
        return window != nullptr && window->isVisible();
    }

    InputPreferencesSheet* languagesSheet() const
    {
        return newest<InputPreferencesSheet>(links, "inputLanguagesSheet");
    }
    InputPreferencesSheet* styleSheet() const { return newest<InputPreferencesSheet>(links, "inputStyleSheet"); }
    bool showingLanguages() const { return shown<InputPreferencesSheet>(links, "inputLanguagesSheet"); }
    bool showingStyle() const { return shown<InputPreferencesSheet>(links, "inputStyleSheet"); }
    // The five rows in the order they stand: languages, style, then the tool pages.
    QList<PreferenceLinkRow*> rows() const
    {
        // An empty name matches every object name, which matters because the first two rows have
        // none. Staying at direct children leaves out rows inside an open sheet, as sheets are
        // children of `links` as well.
        return links->findChildren<PreferenceLinkRow*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Every row answers.
    bool rowsEnabled() const
    {
        // True also for an empty list, so the count of five is asserted separately in the first
        // test. A false result says that at least one row is off, not that all are.
        const QList<PreferenceLinkRow*> all = rows();
        return std::all_of(all.cbegin(), all.cend(), [](const PreferenceLinkRow* row) { return row->isEnabled(); });
    }

    // The picker's parts, by name.
    static QListView* hintsList(const InputLanguageHintsView* hints)
    {
        return find<QListView>(hints, QStringLiteral("inputLanguageHintsList"));
    }
    static QLineEdit* hintsSearch(const InputLanguageHintsView* hints)
    {
        return inputOf(*find<SearchField>(hints, QStringLiteral("inputLanguageHintsSearch")));
    }
    static KitLabel* hintsCounter(const InputLanguageHintsView* hints)
    {
        return find<KitLabel>(hints, QStringLiteral("inputLanguageHintsCount"));
    }

    // The picker's rows the search keeps, by their language tags in list order.
    static QStringList visibleTags(const InputLanguageHintsView* hints)
    {
        // The search hides rows in the view and leaves the model whole, so `rowCount()` stays the
        // full catalogue and a row number keeps its meaning while the list is filtered.
        const QListView* list = hintsList(hints);
        QStringList tags;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (!list->isRowHidden(row)) {
                tags.append(list->model()->index(row, 0).data(LanguageHintDelegate::tagRole).toString());
            }
        }
        return tags;
    }
    // A chosen language's row reads as selected to assistive technologies.
    static bool isChosen(const InputLanguageHintsView* hints, const QString& tag)
    {
        // Relies on the list having one row per interface tag in the same order. An unknown tag
        // gives row -1, which reads as not selected.
        return hintsList(hints)->selectionModel()->isRowSelected(int(InputLanguages::interfaceTags().indexOf(tag)), {});
    }
    static QMessageBox* limitAlert(const InputLanguageHintsView* hints)
    {
        return newest<QMessageBox>(hints, "inputLanguageLimit");
    }
    static bool showingLimit(const InputLanguageHintsView* hints)
    {
        return shown<QMessageBox>(hints, "inputLanguageLimit");
    }

    // Expects the links to be open and the rows enabled. It returns a value, so it cannot use the
    // `ASSERT_` macros, which return from the function without one; callers therefore assert on
    // the returned view themselves.
    InputLanguageHintsView* openLanguages()
    {
        click(rows().at(0));
        EXPECT_TRUE(showingLanguages());
        InputPreferencesSheet* sheet = languagesSheet();
        EXPECT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
        return find<InputLanguageHintsView>(sheet, QStringLiteral("inputLanguageHints"));
    }

    // Taps the row of `tag` as the user does.
    void tap(InputLanguageHintsView* hints, const QString& tag)
    {
        // The tag's place in the catalogue is its row in the list, as in `isChosen()`. A row
        // hidden by the search cannot be tapped, so that is a failure here.
        QListView* list = hintsList(hints);
        const int row = int(InputLanguages::interfaceTags().indexOf(tag));
        ASSERT_FALSE(list->isRowHidden(row));
        // Scrolling comes first because `visualRect()` is relative to the viewport: the rectangle
        // of a row further down would lie outside it and the click would miss.
        list->scrollTo(list->model()->index(row, 0));
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        ASSERT_FALSE(rect.isEmpty());
        // Item views take their mouse events on the viewport, and the rectangle is in its
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Chooses through the model without a sheet. Each call toggles, so it expects no languages
    // chosen before: one already chosen would be dropped and the final comparison would fail.
    void choose(const QStringList& tags)
    {
        for (const QString& tag : tags) {
            // Each change is awaited before the next begins, so the languages are stored in the
            // order given.
            awaitTask(model->preferences()->toggleInputLanguageHint(tag));
        }
        ASSERT_EQ(hints(), tags);
    }

    // Reads the cached preferences, in order of choosing and not of the catalogue. The tests
    // compare whole lists, so that order counts.
    QStringList hints() const { return model->preferences()->cache().preferences.preferences.inputLanguageHints; }

    void shots(QWidget& widget, const QString& name)
    {
        // Wrapped labels settle their height over a few layout passes.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        // The background follows the scheme of each shot, since the window is pictured once in
        // light and once in dark.
        screenshotsInLightAndDark(widget, *source, name, [](bool dark) {
            return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
        });
    }

    // Must stay declared before `environment`, whose initializer uses it: members are initialized
    // in the order of declaration.
    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{source, clock};
    QWidget* window = nullptr;
    InputPreferencesLinks* links = nullptr;
};

// The row's symbol frame as it is drawn, over white.
QImage drawnSymbol(PreferenceLinkRow& row)
{
    // The image has the row's full size, so that the symbol lands at the same coordinates as in
    // `expectedSymbol()` and the two crops can be compared pixel by pixel.
    QImage image(row.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Rendering without the window background flag keeps the white fill behind the symbol, the
    // same ground the expected image has.
    row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Cuts out just the symbol's columns over the full height, so the title beside it does not
    // take part in the comparison.
    return image.copy(PreferenceLinkRow::sidePadding, 0, PreferenceLinkRow::symbolFrame, row.height());
}

// The symbol `name` drawn as a row of that size draws its own, over white.
QImage expectedSymbol(const PreferenceLinkRow& row, const QString& name)
{
    QImage image(row.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // crop is copied from it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Takes the opacity from the row's enabled state, so that the expected symbol fades with a
        // disabled row instead of differing from it.
        painter.setOpacity(Palette::controlOpacity(row.isEnabled(), false));
        Symbols::paint(painter, QRectF(PreferenceLinkRow::sidePadding, 0, PreferenceLinkRow::symbolFrame, row.height()),
                       name, PreferenceLinkRow::symbolPixels, Palette::primary(appearanceOf(&row)));
    }
    return image.copy(PreferenceLinkRow::sidePadding, 0, PreferenceLinkRow::symbolFrame, row.height());
}

// The titles, symbols and object names are parallel lists indexed by row, so a new or moved row
// needs the same change in all three. The first two rows are expected to have no object name.
TEST_F(InputPreferencesLinksTest, FiveRowsInOrderWithTheirSymbolsAndIdentifiers)
{
    open();
    const QStringList titles{"Frequent input languages", "Translation style", "Input history", "Dictionary",
                             "Shortcuts"};
    const QStringList symbols{"waveform", "fanblades", "text.bubble", "character.book.closed", "text.badge.plus"};
    const QStringList names{"", "", "keyboard-tool-inputHistory", "keyboard-tool-dictionary", "keyboard-tool-snippets"};
    // Stops the test before `at(i)` could reach past the end of a shorter list.
    ASSERT_EQ(rows().size(), 5);
    // Starts below zero so that a first row at y = 0 still counts as lower than the one before.
    int lastTop = -1;
    for (int i = 0; i < 5; ++i) {
        PreferenceLinkRow* row = rows().at(i);
        EXPECT_EQ(row->text(), titles.at(i));
        // A name that is not in the symbol set must fail here, before its drawing is compared.
        ASSERT_TRUE(Symbols::contains(symbols.at(i)));
        const QImage symbol = drawnSymbol(*row);
        EXPECT_EQ(symbol, expectedSymbol(*row, symbols.at(i))) << symbols.at(i).toStdString();
        // Compared with the drawing for an empty name, so that two equally blank images cannot
        // pass as a match.
        EXPECT_NE(symbol, expectedSymbol(*row, QString())) << "a symbol is drawn";
        EXPECT_EQ(row->objectName(), names.at(i));
        EXPECT_GE(row->height(), PreferenceLinkRow::minimumHeight);
        EXPECT_GT(row->y(), lastTop);
        lastTop = row->y();
    }
    EXPECT_TRUE(rowsEnabled());
    shots(*window, QStringLiteral("input-links"));
}

// The parameter is an index into `InputPreferencesLinks::toolPages`, not a row number.
class InputPreferencesLinksPages : public InputPreferencesLinksTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(InputPreferencesLinksPages, AToolRowSelectsItsPageAndBringsTheWindowForwardOnce)
{
    open();
    const Page page = InputPreferencesLinks::toolPages.at(GetParam());
    // Starts from a page that is not the expected one, so that the click has to change it.
    model->setPage(Page::settings);
    const int shown = windowsShown;
    // The two sheet rows come first, so tool page 0 is row 2, page 1 is row 3 and page 2 is row 4.
    // The window count is compared with its value just before the click, which makes "once" exact.
    click(rows().at(2 + GetParam()));
    EXPECT_EQ(model->page(), page);
    EXPECT_EQ(windowsShown, shown + 1);
}

// One value for each of the three tool rows; a further tool page needs its index added here.
INSTANTIATE_TEST_SUITE_P(Pages, InputPreferencesLinksPages, ::testing::Values(0, 1, 2));

TEST_F(InputPreferencesLinksTest, SignedOutNoRowReacts)
{
    open(/*signedIn*/ false);
    const Page before = model->page();
    EXPECT_FALSE(rowsEnabled());
    // Every row is clicked, so both ways of reacting are covered: the tool rows would change the
    // page or show the window, the first two would open a sheet.
    for (PreferenceLinkRow* row : rows()) {
        click(row);
    }
    EXPECT_EQ(model->page(), before);
    EXPECT_EQ(windowsShown, 0);
    EXPECT_FALSE(showingLanguages());
    EXPECT_FALSE(showingStyle());
    shots(*window, QStringLiteral("input-links-signed-out"));
}

TEST_F(InputPreferencesLinksTest, WhileDictatingNoRowReactsAndAfterwardsTheyDo)
{
    open();
    model->setPage(Page::settings);
    model->dictation()->startDictation(false);
    // The dictation starts asynchronously; the rows are checked once it is really listening.
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    EXPECT_FALSE(rowsEnabled());
    const int shown = windowsShown;
    for (PreferenceLinkRow* row : rows()) {
        click(row);
    }
    EXPECT_EQ(model->page(), Page::settings);
    EXPECT_EQ(windowsShown, shown);
    EXPECT_FALSE(showingLanguages());
    model->dictation()->resetDictation();
    // Lets pending events run after the reset before the rows are read again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rowsEnabled());
}

TEST_F(InputPreferencesLinksTest, TheLanguagesSheetCountsTheChosenAndEscapeClosesIt)
{
    open();
    // Chosen before the sheet opens, so the counter and the selection show what the sheet reads on
    // opening: two of three gives "2/3".
    choose({QStringLiteral("de"), QStringLiteral("fr")});
    InputLanguageHintsView* hintsView = openLanguages();
    ASSERT_TRUE(hintsView);
    EXPECT_EQ(languagesSheet()->size(), InputPreferencesLinks::languagesSize);
    EXPECT_EQ(find<KitLabel>(languagesSheet(), QStringLiteral("inputSheetTitle"))->text(),
              QStringLiteral("Frequent input languages"));
    EXPECT_EQ(find<ActionButton>(languagesSheet(), QStringLiteral("inputSheetDone"))->text(), QStringLiteral("Done"));
    EXPECT_EQ(hintsCounter(hintsView)->text(), QStringLiteral("2/3"));
    EXPECT_EQ(find<KitLabel>(hintsView, QStringLiteral("inputLanguageHintsDetail"))->text(),
              QStringLiteral("Auto-detected, with a little help from you."));
    EXPECT_EQ(visibleTags(hintsView).size(), 109);
    EXPECT_TRUE(isChosen(hintsView, QStringLiteral("de")));
    EXPECT_TRUE(hintsList(hintsView)->selectionModel()->isRowSelected(
        int(InputLanguages::interfaceTags().indexOf(QStringLiteral("de"))), {}))
        << "a chosen row reads as selected";
    // Brings the chosen row into view, so that the screenshot shows a selected language.
    hintsList(hintsView)->scrollTo(
        hintsList(hintsView)->model()->index(int(InputLanguages::interfaceTags().indexOf(QStringLiteral("de"))), 0));
    shots(*languagesSheet(), QStringLiteral("input-languages-sheet"));

    hintsSearch(hintsView)->setFocus();
    QTest::keyClicks(hintsSearch(hintsView), QStringLiteral("zzzz"));
    EXPECT_TRUE(visibleTags(hintsView).isEmpty());
    // Escape goes to the sheet while the search still holds text: a single press closes the sheet.
    QTest::keyClick(languagesSheet(), Qt::Key_Escape);
    EXPECT_FALSE(showingLanguages());

    // Opened again, the search starts empty.
    hintsView = openLanguages();
    // The text typed before must not survive the closing, and with an empty search all 109
    // languages are back.
    EXPECT_EQ(hintsSearch(hintsView)->text(), QString());
    EXPECT_EQ(visibleTags(hintsView).size(), 109);
    QTest::mouseClick(find<ActionButton>(languagesSheet(), QStringLiteral("inputSheetDone")), Qt::LeftButton);
    EXPECT_FALSE(showingLanguages());
}

TEST_F(InputPreferencesLinksTest, TheStyleSheetEditsTheInstructionsAndSavesThemThroughTheModel)
{
    open();
    // Awaited before the sheet opens, so the editor has a saved text to show and the later edit
    // has a known start.
    awaitTask(model->preferences()->saveCustomPrompt(QStringLiteral("Short sentences.")));
    click(rows().at(1));
    ASSERT_TRUE(showingStyle());
    InputPreferencesSheet* sheet = styleSheet();
    ASSERT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
    // Only the width is fixed for this sheet; the languages sheet is compared by its whole size.
    EXPECT_EQ(sheet->width(), InputPreferencesLinks::styleWidth);
    EXPECT_EQ(find<KitLabel>(sheet, QStringLiteral("inputSheetTitle"))->text(), QStringLiteral("Translation style"));
    InputPromptEditor* editor = find<InputPromptEditor>(sheet, QStringLiteral("inputPromptEditor"));
    ASSERT_TRUE(editor);
    auto* field = find<PlainTextField>(editor, QStringLiteral("input.style.instructions"));
    auto* save = find<ActionButton>(editor, QStringLiteral("input.style.save"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Short sentences."));
    EXPECT_TRUE(drawnAs(*save, ActionButtonLook::plain()));
    shots(*sheet, QStringLiteral("input-style-sheet"));

    field->setFocus();
    // The cursor moves to the end so that the typed text is appended: "Short sentences." and "
    // Warm." give the value expected in the cache below.
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral(" Warm."));
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // Saving is asynchronous, so the result is awaited in the model's cache and not read from the
    // field, which holds the new text whether or not it was saved.
    ASSERT_TRUE(serveUntil([this] {
        return model->preferences()->cache().preferences.preferences.customPrompt == u"Short sentences. Warm.";
    }));

    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(showingStyle());
}

struct HintSearchCase
{
    const char* name;
    QString search;
    // The exact number of rows left, or a negative value when the search must merely keep some and
    // drop others.
    qsizetype rows;
};

class InputLanguageHintsSearch : public InputPreferencesLinksTest, public ::testing::WithParamInterface<HintSearchCase>
{
};

TEST_P(InputLanguageHintsSearch, TheSearchNarrowsTheCatalogue)
{
    open();
    InputLanguageHintsView* hintsView = openLanguages();
    ASSERT_TRUE(hintsView);
    hintsSearch(hintsView)->setFocus();
    QTest::keyClicks(hintsSearch(hintsView), GetParam().search);
    // For "GERMAN" the value is -1, so the result must lie between 1 and 108 rows; the comparison
    // with `matches()` below then settles which ones.
    if (GetParam().rows >= 0) {
        EXPECT_EQ(visibleTags(hintsView).size(), GetParam().rows);
    } else {
        EXPECT_FALSE(visibleTags(hintsView).isEmpty());
        EXPECT_LT(visibleTags(hintsView).size(), 109);
    }
    const QStringList all = InputLanguages::interfaceTags();
    QStringList expected;
    // The expected tags are collected in catalogue order, so the equality checks both which rows
    // remain and that filtering does not reorder them.
    for (const QString& tag : all) {
        if (InputLanguages::matches(tag, GetParam().search)) {
            expected.append(tag);
        }
    }
    EXPECT_EQ(visibleTags(hintsView), expected) << "catalogue order";
}

// Blanks alone do not narrow the list, and upper case must still find something. The last argument
// names each test after its case; such names must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Searches, InputLanguageHintsSearch,
                         ::testing::Values(HintSearchCase{"spaces", QStringLiteral("   "), 109},
                                           HintSearchCase{"nothing", QStringLiteral("zzzz"), 0},
                                           HintSearchCase{"german", QStringLiteral("GERMAN"), -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputPreferencesLinksTest, AFourthLanguageIsRefusedWithTheAlertAndAChosenOneIsDropped)
{
    open();
    // Fills the limit of three, so the next new language is the one to be refused.
    choose({QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es")});
    InputLanguageHintsView* hintsView = openLanguages();
    ASSERT_TRUE(hintsView);
    EXPECT_EQ(hintsCounter(hintsView)->text(), QStringLiteral("3/3"));

    tap(hintsView, QStringLiteral("it"));
    ASSERT_TRUE(showingLimit(hintsView));
    EXPECT_EQ(limitAlert(hintsView)->text(), QStringLiteral("Choose up to 3 languages. Deselect one to add another."));
    ASSERT_EQ(limitAlert(hintsView)->buttons().size(), 1);
    EXPECT_EQ(limitAlert(hintsView)->buttons().first()->text(), QStringLiteral("Done"));
    // The refusal happens before anything is stored: the fourth tag neither joins the list nor
    // pushes out an older one.
    EXPECT_EQ(hints(), (QStringList{"de", "fr", "es"})) << "nothing changed";
    QTest::keyClick(limitAlert(hintsView), Qt::Key_Escape);
    ASSERT_TRUE(serveUntil([&] { return !showingLimit(hintsView); }));

    // Dropping the first keeps the others in the order of choosing.
    tap(hintsView, QStringLiteral("de"));
    // The change reaches the cache asynchronously, so the size is awaited before the order and the
    // counter are compared.
    ASSERT_TRUE(serveUntil([this] { return hints().size() == 2; }));
    EXPECT_EQ(hints(), (QStringList{"fr", "es"}));
    EXPECT_EQ(hintsCounter(hintsView)->text(), QStringLiteral("2/3"));
    EXPECT_FALSE(showingLimit(hintsView));

    // The language refused before is accepted now that a place is free, and it joins at the end:
    // "fr", "es", then "it".
    tap(hintsView, QStringLiteral("it"));
    ASSERT_TRUE(serveUntil([this] { return hints().size() == 3; }));
    EXPECT_EQ(hints(), (QStringList{"fr", "es", "it"}));
}

// The keyboard chooses as the pointer does: Space and Return on the current row toggle it.
class InputLanguageHintsKeys : public InputPreferencesLinksTest, public ::testing::WithParamInterface<Qt::Key>
{
};

TEST_P(InputLanguageHintsKeys, TheKeyTogglesTheCurrentRow)
{
    open();
    InputLanguageHintsView* hintsView = openLanguages();
    ASSERT_TRUE(hintsView);
    QListView* list = hintsList(hintsView);
    list->setFocus();
    const int row = int(InputLanguages::interfaceTags().indexOf(QStringLiteral("fr")));
    // The key acts on the current row, so it is set explicitly; focus alone would not say which
    // language is meant.
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, GetParam());
    ASSERT_TRUE(serveUntil([this] { return hints() == QStringList{QStringLiteral("fr")}; }));
    EXPECT_TRUE(isChosen(hintsView, QStringLiteral("fr")));
    // The same key a second time drops the language again, which leaves the list empty.
    QTest::keyClick(list, GetParam());
    ASSERT_TRUE(serveUntil([this] { return hints().isEmpty(); }));
    EXPECT_TRUE(showingLanguages()) << "the key stays in the list";
}

// Return and Enter are different key codes in Qt, the main key and the keypad's, so both are
// listed. The number of the key serves as the test's name.
INSTANTIATE_TEST_SUITE_P(Keys, InputLanguageHintsKeys, ::testing::Values(Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter),
                         [](const auto& info) { return std::to_string(int(info.param)); });

// An open sheet answers for as long as it is open: a dictation that starts behind it leaves its
// search, its list and Done working. Signing out closes it.
TEST_F(InputPreferencesLinksTest, AnOpenSheetAnswersDuringADictationAndClosesOnSignOut)
{
    open();
    InputLanguageHintsView* hintsView = openLanguages();
    ASSERT_TRUE(hintsView);
    model->dictation()->startDictation(false);
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    // The rows are off while the sheet, a child of the same widget, must stay enabled, so the two
    // are checked separately.
    EXPECT_FALSE(rowsEnabled());
    EXPECT_TRUE(languagesSheet()->isEnabled());
    hintsSearch(hintsView)->setFocus();
    QTest::keyClicks(hintsSearch(hintsView), QStringLiteral("zzzz"));
    EXPECT_TRUE(visibleTags(hintsView).isEmpty()) << "typing reaches the search";
    QTest::mouseClick(find<ActionButton>(languagesSheet(), QStringLiteral("inputSheetDone")), Qt::LeftButton);
    EXPECT_FALSE(showingLanguages());
    // The dictation has to end before the next row is clicked, since rows do not react during one.
    model->dictation()->resetDictation();

    click(rows().at(1));
    ASSERT_TRUE(showingStyle());
    InputPreferencesSheet* style = styleSheet();
    ASSERT_TRUE(style && QTest::qWaitForWindowExposed(style));
    model->dictation()->startDictation(false);
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    QTest::keyClick(style, Qt::Key_Escape);
    EXPECT_FALSE(showingStyle()) << "Escape closes it mid-dictation";
    model->dictation()->resetDictation();

    openLanguages();
    // Signing out may delete the sheet. The guarded pointer turns null in that case, so both a
    // deleted and a merely hidden sheet count as closed.
    const QPointer<InputPreferencesSheet> languages = languagesSheet();
    awaitTask(model->account()->signOut());
    ASSERT_FALSE(model->account()->userID().has_value());
    EXPECT_TRUE(languages.isNull() || !languages->isVisible());
    EXPECT_FALSE(showingLanguages());
}

} // namespace
