#include "ui/main/InputPreferencesLinks.h"
#include "support/AppModelFixture.h"

#include "core/InputLanguages.h"
#include "support/FindWidget.h"
#include "support/WidgetScreenshot.h"
#include "ui/dictation/InputPromptEditor.h"
#include "ui/dictation/PlainTextField.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Card.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/Symbols.h"
#include "ui/main/InputLanguageHintsView.h"
#include "ui/main/InputPreferencesSheet.h"
#include "ui/main/PreferenceLinkRow.h"

#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Page = AppModel::Page;

// The links in a card of a window of their own over the central model of fakes, signed in (through
// the stored session) unless a test says otherwise.
class InputPreferencesLinksTest : public AppModelFixture
{
public:
    void SetUp() override
    {
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        serveSync();
    }

    void TearDown() override { delete window; }

    void open(bool signedIn = true)
    {
        if (signedIn) {
            settings->setValue(AppModel::inputGuideKey(user), true);
            settings->setValue(QStringLiteral("accountIsGuest"), false);
            storeSession();
        }
        start();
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

    void click(PreferenceLinkRow* row) { QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2)); }

    InputLanguageHintsView* openLanguages()
    {
        click(links->rows().at(0));
        EXPECT_TRUE(links->showingLanguages());
        InputPreferencesSheet* sheet = links->languagesSheet();
        EXPECT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
        return links->languageHints();
    }

    // Taps the row of `tag` as the user does.
    void tap(InputLanguageHintsView* hints, const QString& tag)
    {
        QListView* list = hints->list();
        const int row = int(InputLanguages::interfaceTags().indexOf(tag));
        list->scrollTo(list->model()->index(row, 0));
        const QRect rect = hints->rowRect(tag);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void choose(const QStringList& tags)
    {
        for (const QString& tag : tags) {
            awaitTask(model->preferences()->toggleInputLanguageHint(tag));
        }
        ASSERT_EQ(hints(), tags);
    }

    QStringList hints() const { return model->preferences()->cache().preferences.preferences.inputLanguageHints; }

    void shots(QWidget& widget, const QString& name)
    {
        // Wrapped labels settle their height over a few layout passes.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        screenshotsInLightAndDark(widget, *source, name, [](bool dark) {
            return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
        });
    }

    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{source, clock};
    QWidget* window = nullptr;
    InputPreferencesLinks* links = nullptr;
};

TEST_F(InputPreferencesLinksTest, FiveRowsInOrderWithTheirSymbolsAndIdentifiers)
{
    open();
    const QStringList titles{"Frequent input languages", "Translation style", "Input history", "Dictionary",
                             "Shortcuts"};
    const QStringList symbols{"waveform", "fanblades", "text.bubble", "character.book.closed", "text.badge.plus"};
    const QStringList names{"", "", "keyboard-tool-inputHistory", "keyboard-tool-dictionary", "keyboard-tool-snippets"};
    ASSERT_EQ(links->rows().size(), 5);
    int lastTop = -1;
    for (int i = 0; i < 5; ++i) {
        PreferenceLinkRow* row = links->rows().at(i);
        EXPECT_EQ(row->text(), titles.at(i));
        EXPECT_EQ(row->symbol(), symbols.at(i));
        EXPECT_EQ(row->objectName(), names.at(i));
        EXPECT_GE(row->height(), PreferenceLinkRow::minimumHeight);
        EXPECT_GT(row->y(), lastTop);
        lastTop = row->y();
        EXPECT_TRUE(Symbols::contains(row->symbol()));
    }
    EXPECT_TRUE(links->rowsEnabled());
    shots(*window, QStringLiteral("input-links"));
}

class InputPreferencesLinksPages : public InputPreferencesLinksTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(InputPreferencesLinksPages, AToolRowSelectsItsPageAndBringsTheWindowForwardOnce)
{
    open();
    const Page page = InputPreferencesLinks::toolPages.at(GetParam());
    model->setPage(Page::settings);
    const int shown = windowsShown;
    click(links->rows().at(2 + GetParam()));
    EXPECT_EQ(model->page(), page);
    EXPECT_EQ(windowsShown, shown + 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, InputPreferencesLinksPages, ::testing::Values(0, 1, 2));

TEST_F(InputPreferencesLinksTest, SignedOutNoRowReacts)
{
    open(/*signedIn*/ false);
    const Page before = model->page();
    EXPECT_FALSE(links->rowsEnabled());
    for (PreferenceLinkRow* row : links->rows()) {
        click(row);
    }
    EXPECT_EQ(model->page(), before);
    EXPECT_EQ(windowsShown, 0);
    EXPECT_FALSE(links->showingLanguages());
    EXPECT_FALSE(links->showingStyle());
    shots(*window, QStringLiteral("input-links-signed-out"));
}

TEST_F(InputPreferencesLinksTest, WhileDictatingNoRowReactsAndAfterwardsTheyDo)
{
    open();
    model->setPage(Page::settings);
    model->dictation()->startDictation(false);
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    EXPECT_FALSE(links->rowsEnabled());
    const int shown = windowsShown;
    for (PreferenceLinkRow* row : links->rows()) {
        click(row);
    }
    EXPECT_EQ(model->page(), Page::settings);
    EXPECT_EQ(windowsShown, shown);
    EXPECT_FALSE(links->showingLanguages());
    model->dictation()->resetDictation();
    QCoreApplication::processEvents();
    EXPECT_TRUE(links->rowsEnabled());
}

TEST_F(InputPreferencesLinksTest, TheLanguagesSheetCountsTheChosenAndEscapeClosesIt)
{
    open();
    choose({QStringLiteral("de"), QStringLiteral("fr")});
    InputLanguageHintsView* hintsView = openLanguages();
    ASSERT_TRUE(hintsView);
    EXPECT_EQ(links->languagesSheet()->size(), InputPreferencesLinks::languagesSize);
    EXPECT_EQ(links->languagesSheet()->titleLabel()->text(), QStringLiteral("Frequent input languages"));
    EXPECT_EQ(links->languagesSheet()->doneButton()->text(), QStringLiteral("Done"));
    EXPECT_EQ(hintsView->counterLabel()->text(), QStringLiteral("2/3"));
    EXPECT_EQ(hintsView->detailLabel()->text(), QStringLiteral("Auto-detected, with a little help from you."));
    EXPECT_EQ(hintsView->visibleTags().size(), 109);
    EXPECT_TRUE(hintsView->isChosen(QStringLiteral("de")));
    EXPECT_TRUE(hintsView->list()->selectionModel()->isRowSelected(
        int(InputLanguages::interfaceTags().indexOf(QStringLiteral("de"))), {}))
        << "a chosen row reads as selected";
    hintsView->list()->scrollTo(
        hintsView->list()->model()->index(int(InputLanguages::interfaceTags().indexOf(QStringLiteral("de"))), 0));
    shots(*links->languagesSheet(), QStringLiteral("input-languages-sheet"));

    hintsView->searchField()->input()->setFocus();
    QTest::keyClicks(hintsView->searchField()->input(), QStringLiteral("zzzz"));
    EXPECT_TRUE(hintsView->visibleTags().isEmpty());
    QTest::keyClick(links->languagesSheet(), Qt::Key_Escape);
    EXPECT_FALSE(links->showingLanguages());

    // Opened again, the search starts empty.
    hintsView = openLanguages();
    EXPECT_EQ(hintsView->search(), QString());
    EXPECT_EQ(hintsView->visibleTags().size(), 109);
    QTest::mouseClick(links->languagesSheet()->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(links->showingLanguages());
}

TEST_F(InputPreferencesLinksTest, TheStyleSheetEditsTheInstructionsAndSavesThemThroughTheModel)
{
    open();
    awaitTask(model->preferences()->saveCustomPrompt(QStringLiteral("Short sentences.")));
    click(links->rows().at(1));
    ASSERT_TRUE(links->showingStyle());
    InputPreferencesSheet* sheet = links->styleSheet();
    ASSERT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->width(), InputPreferencesLinks::styleWidth);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Translation style"));
    InputPromptEditor* editor = links->promptEditor();
    ASSERT_TRUE(editor);
    auto* field = find<PlainTextField>(editor, QStringLiteral("input.style.instructions"));
    auto* save = find<ActionButton>(editor, QStringLiteral("input.style.save"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Short sentences."));
    EXPECT_FALSE(save->isProminent());
    shots(*sheet, QStringLiteral("input-style-sheet"));

    field->setFocus();
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral(" Warm."));
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] {
        return model->preferences()->cache().preferences.preferences.customPrompt == u"Short sentences. Warm.";
    }));

    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(links->showingStyle());
}

struct HintSearchCase
{
    const char* name;
    QString search;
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
    hintsView->searchField()->input()->setFocus();
    QTest::keyClicks(hintsView->searchField()->input(), GetParam().search);
    if (GetParam().rows >= 0) {
        EXPECT_EQ(hintsView->visibleTags().size(), GetParam().rows);
    } else {
        EXPECT_FALSE(hintsView->visibleTags().isEmpty());
        EXPECT_LT(hintsView->visibleTags().size(), 109);
    }
    const QStringList all = InputLanguages::interfaceTags();
    QStringList expected;
    for (const QString& tag : all) {
        if (InputLanguages::matches(tag, GetParam().search)) {
            expected.append(tag);
        }
    }
    EXPECT_EQ(hintsView->visibleTags(), expected) << "catalogue order";
}

INSTANTIATE_TEST_SUITE_P(Searches, InputLanguageHintsSearch,
                         ::testing::Values(HintSearchCase{"spaces", QStringLiteral("   "), 109},
                                           HintSearchCase{"nothing", QStringLiteral("zzzz"), 0},
                                           HintSearchCase{"german", QStringLiteral("GERMAN"), -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputPreferencesLinksTest, AFourthLanguageIsRefusedWithTheAlertAndAChosenOneIsDropped)
{
    open();
    choose({QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es")});
    InputLanguageHintsView* hintsView = openLanguages();
    ASSERT_TRUE(hintsView);
    EXPECT_EQ(hintsView->counterLabel()->text(), QStringLiteral("3/3"));

    tap(hintsView, QStringLiteral("it"));
    ASSERT_TRUE(hintsView->showingLimit());
    EXPECT_EQ(hintsView->limitAlert()->text(),
              QStringLiteral("Choose up to 3 languages. Deselect one to add another."));
    ASSERT_EQ(hintsView->limitAlert()->buttons().size(), 1);
    EXPECT_EQ(hintsView->limitAlert()->buttons().first()->text(), QStringLiteral("Done"));
    EXPECT_EQ(hints(), (QStringList{"de", "fr", "es"})) << "nothing changed";
    QTest::keyClick(hintsView->limitAlert(), Qt::Key_Escape);
    ASSERT_TRUE(serveUntil([&] { return !hintsView->showingLimit(); }));

    // Dropping the first keeps the others in the order of choosing.
    tap(hintsView, QStringLiteral("de"));
    ASSERT_TRUE(serveUntil([this] { return hints().size() == 2; }));
    EXPECT_EQ(hints(), (QStringList{"fr", "es"}));
    EXPECT_EQ(hintsView->counterLabel()->text(), QStringLiteral("2/3"));
    EXPECT_FALSE(hintsView->showingLimit());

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
    QListView* list = hintsView->list();
    list->setFocus();
    const int row = int(InputLanguages::interfaceTags().indexOf(QStringLiteral("fr")));
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, GetParam());
    ASSERT_TRUE(serveUntil([this] { return hints() == QStringList{QStringLiteral("fr")}; }));
    EXPECT_TRUE(hintsView->isChosen(QStringLiteral("fr")));
    QTest::keyClick(list, GetParam());
    ASSERT_TRUE(serveUntil([this] { return hints().isEmpty(); }));
    EXPECT_TRUE(links->showingLanguages()) << "the key stays in the list";
}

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
    EXPECT_FALSE(links->rowsEnabled());
    EXPECT_TRUE(links->languagesSheet()->isEnabled());
    hintsView->searchField()->input()->setFocus();
    QTest::keyClicks(hintsView->searchField()->input(), QStringLiteral("zzzz"));
    EXPECT_TRUE(hintsView->visibleTags().isEmpty()) << "typing reaches the search";
    QTest::mouseClick(links->languagesSheet()->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(links->showingLanguages());
    model->dictation()->resetDictation();

    click(links->rows().at(1));
    ASSERT_TRUE(links->showingStyle());
    InputPreferencesSheet* style = links->styleSheet();
    ASSERT_TRUE(style && QTest::qWaitForWindowExposed(style));
    model->dictation()->startDictation(false);
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    QTest::keyClick(style, Qt::Key_Escape);
    EXPECT_FALSE(links->showingStyle()) << "Escape closes it mid-dictation";
    model->dictation()->resetDictation();

    openLanguages();
    const QPointer<InputPreferencesSheet> languages = links->languagesSheet();
    awaitTask(model->account()->signOut());
    ASSERT_FALSE(model->account()->userID().has_value());
    EXPECT_TRUE(languages.isNull() || !languages->isVisible());
    EXPECT_FALSE(links->showingLanguages());
}

} // namespace
