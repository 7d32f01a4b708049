/*
 * Drives the vocabulary page with real mouse and key events and checks what its widgets then show,
 * for words and for snippets. A test first calls signIn(), which writes a copy to disk and opens
 * the model's store on it, and then open(), which builds the page over that model. Clicks and
 * typing start work in the model, so a test waits with serveUntil() or awaitTask() for the result
 * before it reads the page again. Widgets are looked up afresh by object name, which makes those
 * names part of what the tests depend on. Some tests also take screenshots or probe single pixels.
 */
#include "ui/main/VocabularyView.h"
#include "support/AppModelFixture.h"
#include "support/FieldInput.h"
#include "support/FindWidget.h"

#include "store/InputCache.h"
#include "store/InputMutation.h"
#include "store/InputSharedStorage.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/EmptyContent.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MacField.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/SymbolView.h"
#include "ui/main/VocabularyExpansionEditor.h"
#include "ui/main/VocabularyList.h"
#include "ui/main/VocabularyRow.h"
#include "ui/main/VocabularySheet.h"
#include "ui/main/WrappingLabel.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

using Reply = FakeService::Reply;

// A vocabulary page in a window of its own over the central model of fakes, signed in with a stored
// copy the test writes. The service does not answer, so the synchronisations that edits start leave
// the copy as the edits made it.
class VocabularyViewTest : public AppModelFixture
{
public:
    // The colour scheme, the setting and the service's answer are in place before start(), so that
    // whatever starts there already finds them. Signing in is left to the test, because the stored
    // copy differs from one to the next.
    void SetUp() override
    {
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        service.setFallback(
            [](const FakeService::Request&) { return Reply::withEnding(Reply::Ending::CloseWithoutReply); });
        start();
    }

    // Deleting the window deletes the page and its sheet with it, as they are its Qt descendants.
    // Deleting a null window does nothing, so a test that stops before open() ends here without
    // harm.
    void TearDown() override
    {
        // The page is null until open() has run and the sheet is null until it was first opened,
        // so both are tested before the sheet is hidden.
        if (view && sheet()) {
            sheet()->hide();
        }
        delete window;
    }

    // Signs in with a stored copy holding these words and snippets (trigger, expansion).
    void signIn(const QStringList& words, const QList<std::pair<QString, QString>>& snippets = {}, qsizetype queued = 0)
    {
        InputCache cache;
        for (const QString& term : words) {
            DictionaryEntry word;
            word.term = term;
            word.revision = 3;
            cache.dictionary.append(word);
        }
        for (const auto& [trigger, expansion] : snippets) {
            InputSnippet snippet;
            snippet.trigger = trigger;
            snippet.expansion = expansion;
            snippet.revision = 3;
            cache.snippets.append(snippet);
        }
        // Fills the queue of unsent changes. The deletions carry fresh random ids, so they concern
        // none of the words and snippets above; they just take up places. With
        // InputCache::maximumQueuedChanges of them the queue is full, and the next edit is
        // refused.
        for (qsizetype i = 0; i < queued; ++i) {
            cache.outbox.append(
                InputMutation::entryDeletion(InputMutation::Collection::snippets, QUuid::createUuid(), i + 1));
        }
        // The copy is written under the same user and root before the session is stored and the
        // store opened, so that opening finds it. Written later, it would not be what the page
        // starts from.
        const InputSharedStorage storage(user, storeRoot.path(), *clock);
        storage.write(cache, InputCache::fileName);
        storeSession();
        openStore();
        ASSERT_EQ(model->account()->userID(), user);
    }

    // Shows the page for words, or for snippets when the argument is false. Call it after
    // signIn(), and after any model state the page should meet when it is built. The margins leave
    // page background visible around the content, which the corner probe and the screenshots rely
    // on.
    void open(bool dictionary = true)
    {
        window = new QWidget;
        auto* column = new QVBoxLayout(window);
        column->setContentsMargins(28, 28, 28, 28);
        view = new VocabularyView(*model, dictionary, window);
        column->addWidget(view);
        // The stretch takes the spare height below the page.
        column->addStretch(1);
        window->resize(720, 560);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // The page's parts, found by name as a user sees them.
    QString headingTitle() const
    {
        return find<KitLabel>(find<PageHeading>(view, QStringLiteral("vocabularyHeading")), QStringLiteral("pageTitle"))
            ->text();
    }
    SearchField* searchField() const { return find<SearchField>(view, QStringLiteral("vocabularySearch")); }
    VocabularyList* list() const { return find<VocabularyList>(view, QStringLiteral("vocabularyList")); }
    // The add sheet, from its first opening on.
    VocabularySheet* sheet() const { return find<VocabularySheet>(view, QStringLiteral("vocabularySheet")); }

    // The list's rows and the dividers between them, in order.
    QList<VocabularyRow*> rows() const
    {
        // Direct children come back in the order Qt holds them, which is the order they were added
        // as long as none is raised or lowered. Tests that use first() and last() depend on this.
        return list()->findChildren<VocabularyRow*>(QStringLiteral("vocabularyRow"), Qt::FindDirectChildrenOnly);
    }
    QList<QWidget*> dividers() const
    {
        return list()->findChildren<QWidget*>(QStringLiteral("vocabularyDivider"), Qt::FindDirectChildrenOnly);
    }

    // Reads the labels anew at each call and does not ask whether a row is visible. A row that the
    // search takes out must therefore leave the list's children to drop out of this result.
    QStringList shownKeys() const
    {
        QStringList keys;
        for (const VocabularyRow* row : rows()) {
            keys.append(keyLabel(row)->text());
        }
        return keys;
    }

    // A row's parts, found by name: its key, its text (none for a word) and its delete button.
    static KitLabel* keyLabel(const QWidget* row) { return find<KitLabel>(row, QStringLiteral("vocabularyKey")); }
    static KitLabel* detailLabel(const QWidget* row) { return find<KitLabel>(row, QStringLiteral("vocabularyDetail")); }
    static SymbolButton* deleteButton(const QWidget* row)
    {
        return find<SymbolButton>(row, QStringLiteral("vocabularyDelete"));
    }

    // Replaces the search text by typing, so the field's own edit handling runs. The old text is
    // selected and deleted first: after "regards", searching for "SIGN" leaves "SIGN" and not
    // "regardsSIGN". An empty text just clears the field.
    void search(const QString& text)
    {
        QLineEdit* input = inputOf(*searchField());
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }

    // The page's parts, found as a user sees them: "Add" in the header, or the first entry's button
    // in the empty state (both named as the page's add action).
    ActionButton* headerAddButton() const
    {
        // The header's button and the empty state's button share one object name. Looking at
        // direct children alone keeps this from returning the one inside the empty state, which
        // firstEntryButton() finds by starting there.
        return view->findChild<ActionButton*>(QStringLiteral("addVocabulary"), Qt::FindDirectChildrenOnly);
    }
    QWidget* emptyState() const { return find<QWidget>(view, QStringLiteral("vocabularyEmpty")); }
    ActionButton* firstEntryButton() const { return find<ActionButton>(emptyState(), QStringLiteral("addVocabulary")); }
    QWidget* noMatches() const { return find<QWidget>(view, QStringLiteral("vocabularyNoMatches")); }
    ActionButton* clearSearchButton() const
    {
        return find<ActionButton>(view, QStringLiteral("vocabularyClearSearch"));
    }
    // The add sheet is open.
    bool adding() const
    {
        // A sheet that was not made yet and one that is hidden both count as not adding, so a test
        // can wait for !adding() to learn that the sheet has closed.
        const auto* sheet = find<VocabularySheet>(view, QStringLiteral("vocabularySheet"));
        return sheet != nullptr && sheet->isVisible();
    }
    static QLineEdit* termInput(const VocabularySheet* sheet)
    {
        return find<QLineEdit>(sheet, QStringLiteral("vocabularyTerm"));
    }
    // Null on the sheet for words, which has no expansion field; the empty state test checks this
    // for both kinds of page.
    static VocabularyExpansionEditor* expansionEditor(const VocabularySheet* sheet)
    {
        return find<VocabularyExpansionEditor>(sheet, QStringLiteral("vocabularyExpansion"));
    }

    // Opens the sheet the way the page offers at that moment, so it works with an empty list and
    // with a filled one. The page must be open already.
    VocabularySheet* openSheet()
    {
        ActionButton* button = headerAddButton()->isVisible() ? headerAddButton() : firstEntryButton();
        QTest::mouseClick(button, Qt::LeftButton);
        VocabularySheet* shown = sheet();
        // ASSERT needs a function that returns void, so this one uses EXPECT and may return null.
        // Callers check the pointer before they use it.
        EXPECT_TRUE(shown && QTest::qWaitForWindowExposed(shown));
        return shown;
    }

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

    // Declared before the environment, whose initialiser reads it: members are initialised in the
    // order of their declaration. Both share this one source, so a scheme set here is the one the
    // environment sees.
    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{source, clock};
    // Both stay null until open(). The window owns the page, so only the window is deleted.
    QWidget* window = nullptr;
    VocabularyView* view = nullptr;
};

// One kind of page and the texts its empty state must show. The name ends up in the test's name
// and in the screenshot's, so it keeps to letters, which GoogleTest accepts there.
struct EmptyCase
{
    const char* name;
    bool dictionary;
    const char* heading;
    const char* title;
    const char* button;
};

class VocabularyEmpty : public VocabularyViewTest, public ::testing::WithParamInterface<EmptyCase>
{
};

// Runs once for words and once for snippets. After checking that the empty state stands alone, it
// clicks that state's button and checks that the sheet which opens has the page's title, the fixed
// width and the right fields.
TEST_P(VocabularyEmpty, AnEmptyListShowsItsEmptyStateWithoutSearchOrHeaderButton)
{
    signIn({});
    open(GetParam().dictionary);
    EXPECT_EQ(headingTitle(), QString::fromUtf8(GetParam().heading));
    EXPECT_TRUE(emptyState()->isVisible());
    EXPECT_FALSE(searchField()->isVisible());
    EXPECT_FALSE(headerAddButton()->isVisible());
    EXPECT_FALSE(list()->isVisible());
    EXPECT_FALSE(noMatches()->isVisible());
    // The title's label is not looked up by name, so the texts of all labels in the empty state
    // are collected and the title must be among them. On failure the joined texts show what was
    // there instead.
    QStringList texts;
    for (const QLabel* label : emptyState()->findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(QString::fromUtf8(GetParam().title))) << texts.join(u'|').toStdString();
    EXPECT_EQ(firstEntryButton()->text(), QString::fromUtf8(GetParam().button));
    EXPECT_EQ(firstEntryButton()->objectName(), QStringLiteral("addVocabulary"));
    EXPECT_TRUE(firstEntryButton()->isEnabled());
    shots(*window, QStringLiteral("vocabulary-empty-") + QString::fromUtf8(GetParam().name));

    QTest::mouseClick(firstEntryButton(), Qt::LeftButton);
    EXPECT_TRUE(adding());
    ASSERT_TRUE(sheet() && QTest::qWaitForWindowExposed(sheet()));
    EXPECT_EQ(find<KitLabel>(sheet(), QStringLiteral("vocabularySheetTitle"))->text(), view->addTitle());
    EXPECT_EQ(sheet()->width(), VocabularySheet::sheetWidth);
    // One comparison covers both kinds: for words the editor must be null (true equals true), for
    // snippets it must exist (false equals false).
    EXPECT_EQ(expansionEditor(sheet()) == nullptr, GetParam().dictionary);
}

INSTANTIATE_TEST_SUITE_P(Pages, VocabularyEmpty,
                         ::testing::Values(EmptyCase{"dictionary", true, "Dictionary", "Your words, understood.",
                                                     "Add your first word"},
                                           EmptyCase{"snippets", false, "Shortcuts", "A few words. A whole message.",
                                                     "Add your first shortcut"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A search text and the keys that must remain, in stored order. An empty list of keys means that
// the page must show its "no matches" part instead of the list.
struct SearchCase
{
    const char* name;
    QString search;
    QStringList shown;
};

class VocabularySearch : public VocabularyViewTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(VocabularySearch, TheSearchIsAnUntrimmedCaseInsensitiveContainmentOnTheKey)
{
    signIn({QStringLiteral("word"), QStringLiteral("Crossword"), QStringLiteral("a+b (c)"), QStringLiteral("Straße")});
    open();
    search(GetParam().search);
    EXPECT_EQ(searchField()->text(), GetParam().search);
    EXPECT_EQ(shownKeys(), GetParam().shown);
    EXPECT_EQ(list()->isVisible(), !GetParam().shown.isEmpty());
    EXPECT_EQ(noMatches()->isVisible(), GetParam().shown.isEmpty());
}

// "WORD" finds "word" and also "Crossword", since case is ignored and the match may lie anywhere
// in the key. "word " finds neither, because the trailing space counts and no key has one there.
// "+b (" is found literally in "a+b (c)", while "w.rd" would match "word" as a regular expression
// but finds nothing as plain text.
INSTANTIATE_TEST_SUITE_P(
    Searches, VocabularySearch,
    ::testing::Values(
        SearchCase{"capitals", QStringLiteral("WORD"), {QStringLiteral("word"), QStringLiteral("Crossword")}},
        SearchCase{"trailingSpace", QStringLiteral("word "), {}},
        SearchCase{"noPatternSyntax", QStringLiteral("+b ("), {QStringLiteral("a+b (c)")}},
        SearchCase{"dotIsNoWildcard", QStringLiteral("w.rd"), {}}, SearchCase{"nothing", QStringLiteral("zzz"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The three words are in neither rising nor falling alphabetical order, so a page that sorted
// them, at the start or after the search is cleared, would fail here.
TEST_F(VocabularyViewTest, NoMatchOffersClearSearchWhichBringsBackEveryRowInStoredOrder)
{
    signIn({QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("mu")});
    open();
    EXPECT_EQ(shownKeys(), (QStringList{"zeta", "alpha", "mu"})) << "stored order, not sorted";
    search(QStringLiteral("nothing like it"));
    ASSERT_TRUE(noMatches()->isVisible());
    EXPECT_TRUE(searchField()->isVisible());
    shots(*window, QStringLiteral("vocabulary-no-matches"));
    QTest::mouseClick(clearSearchButton(), Qt::LeftButton);
    // A null QString compares equal to an empty one, so this asks for an empty field.
    EXPECT_EQ(searchField()->text(), QString());
    EXPECT_EQ(shownKeys(), (QStringList{"zeta", "alpha", "mu"}));
}

TEST_F(VocabularyViewTest, SnippetSearchLooksAtThePhraseOnlyAndRowsShowTheText)
{
    signIn({}, {{QStringLiteral("my sign off"), QStringLiteral("Best regards, Alex")},
                {QStringLiteral("address"), QStringLiteral("1 Main Street\nSpringfield\n12345\nUSA")}});
    open(false);
    ASSERT_EQ(shownKeys(), (QStringList{"my sign off", "address"}));
    const VocabularyRow* first = rows().first();
    ASSERT_NE(detailLabel(first), nullptr);
    EXPECT_EQ(detailLabel(first)->text(), QStringLiteral("Best regards, Alex"));
    EXPECT_TRUE(detailLabel(first)->toolTip().contains(QStringLiteral("Best regards, Alex")));
    const VocabularyRow* second = rows().last();
    // The second snippet's text has four lines, yet its label may be no taller than three, so a
    // long text cannot stretch its row without limit.
    EXPECT_LE(detailLabel(second)->height(), 3 * detailLabel(second)->fontMetrics().lineSpacing());
    EXPECT_EQ(deleteButton(first)->accessibleName(), QStringLiteral("Delete entry: my sign off"));
    shots(*window, QStringLiteral("vocabulary-snippets"));

    // "regards" occurs in the first snippet's text but in no phrase, so a row that stayed would
    // show that the text is searched too.
    search(QStringLiteral("regards"));
    EXPECT_TRUE(shownKeys().isEmpty()) << "the text is never searched";
    search(QStringLiteral("SIGN"));
    EXPECT_EQ(shownKeys(), QStringList{QStringLiteral("my sign off")});
}

TEST_F(VocabularyViewTest, TextsThatLookLikeMarkupAreShownAsTyped)
{
    signIn({}, {{QStringLiteral("<b>bold</b>"), QStringLiteral("<i>x</i> & <a href=\"y\">z</a>")}});
    open(false);
    const VocabularyRow* row = rows().first();
    // QLabel's default format guesses from the content and would render these texts as rich text,
    // so both labels must be set to plain text.
    EXPECT_EQ(keyLabel(row)->textFormat(), Qt::PlainText);
    EXPECT_EQ(detailLabel(row)->textFormat(), Qt::PlainText);
    EXPECT_EQ(detailLabel(row)->text(), QStringLiteral("<i>x</i> & <a href=\"y\">z</a>"));
    // The tooltip is HTML, so it is parsed and turned back into plain text for the comparison. The
    // typed text returns whole only if its special characters were escaped; an unescaped
    // "<i>x</i>" would come back as just "x".
    QTextDocument tooltip;
    tooltip.setHtml(detailLabel(row)->toolTip());
    EXPECT_EQ(tooltip.toPlainText(), QStringLiteral("<i>x</i> & <a href=\"y\">z</a>"));
}

TEST_F(VocabularyViewTest, AWordRowHasNoSecondLineAndTheLastFilteredRowNoDivider)
{
    signIn({QStringLiteral("Ada"), QStringLiteral("Adam"), QStringLiteral("Eve")});
    open();
    EXPECT_EQ(detailLabel(rows().first()), nullptr);
    // Dividers stand between rows, so three rows have two of them. After the search below, two
    // rows are left with one.
    EXPECT_EQ(dividers().size(), 2);
    // The divider follows the filtered list: "Adam" is now the last row.
    search(QStringLiteral("ada"));
    ASSERT_EQ(shownKeys(), (QStringList{"Ada", "Adam"}));
    ASSERT_EQ(dividers().size(), 1);
    // Lets the layout place the new rows and divider before their positions are compared.
    QCoreApplication::processEvents();
    QWidget* divider = dividers().first();
    EXPECT_GT(divider->y(), rows().first()->y());
    EXPECT_LT(divider->y(), rows().last()->y());
    EXPECT_EQ(divider->layout()->contentsMargins().left(), VocabularyList::dividerLeading);
    EXPECT_EQ(divider->layout()->contentsMargins().right(), VocabularyList::dividerTrailing);

    // The list's surface: #FFFFFF light, #1E1E1E dark, radius 20.
    search(QString());
    const LightAndDark images =
        screenshotsInLightAndDark(*window, *source, QStringLiteral("vocabulary-words"), [](bool dark) {
            return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
        });
    // The images are of the whole window, so the point is mapped from the list to the window. It
    // lies 6 pixels in from the right edge and 30 down, below the curve of the corner.
    const QPoint inside = list()->mapTo(window, QPoint(list()->width() - 6, 30));
    EXPECT_TRUE(pixelNear(images.light, inside.x(), inside.y(), QColor(0xFF, 0xFF, 0xFF), 2));
    EXPECT_TRUE(pixelNear(images.dark, inside.x(), inside.y(), QColor(0x1E, 0x1E, 0x1E), 2));
    // With a radius of 20 the corner's circle is centred at (20, 20). The point (1, 1) is about 27
    // pixels from that centre and so outside the curve, where the page background must show
    // through.
    const QPoint corner = list()->mapTo(window, QPoint(1, 1));
    EXPECT_TRUE(pixelNear(images.light, corner.x(), corner.y(), Palette::pageBackground(Appearance::light), 2));
}

TEST_F(VocabularyViewTest, DeletingTheOnlyEntryBringsBackTheEmptyState)
{
    signIn({QStringLiteral("Quibrel")});
    open();
    ASSERT_EQ(rows().size(), 1);
    SymbolButton* remove = deleteButton(rows().first());
    QTest::mouseClick(remove, Qt::LeftButton);
    // Checked straight after the click and before anything is served, as the row and this button
    // may be gone once the deletion is through.
    EXPECT_FALSE(remove->isEnabled()) << "off while the deletion runs";
    ASSERT_TRUE(serveUntil([this] { return model->preferences()->cache().dictionary.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(emptyState()->isVisible());
    EXPECT_FALSE(headerAddButton()->isVisible());
    EXPECT_FALSE(searchField()->isVisible());
}

TEST_F(VocabularyViewTest, ADeletionTheStoreRefusesShowsItsMessageAndKeepsTheRow)
{
    // The queue is already full, so the store has no place for the deletion that this test asks
    // for.
    signIn({QStringLiteral("Quibrel")}, {}, InputCache::maximumQueuedChanges);
    open();
    // Clears what the model may hold from starting up, so that the message awaited below comes
    // from this deletion.
    model->setMessage(std::nullopt);
    QTest::mouseClick(deleteButton(rows().first()), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return model->message().has_value(); }));
    // Waits separately for the deletion to end, since the message alone does not show that it has,
    // and the button stays off until then.
    ASSERT_TRUE(serveUntil([this] { return !view->isDeleting(model->preferences()->cache().dictionary.first().id); }));
    EXPECT_EQ(shownKeys(), QStringList{QStringLiteral("Quibrel")});
    EXPECT_TRUE(deleteButton(rows().first())->isEnabled()) << "it may be tried again";
}

TEST_F(VocabularyViewTest, ATooLongWordKeepsTheSheetOpenWithTheMessageAndCancelKeepsTheText)
{
    signIn({QStringLiteral("Quibrel")});
    open();
    // The sheet shows whatever message the model holds when it opens, so an old one would spoil
    // the check below that none is visible.
    model->setMessage(std::nullopt);
    VocabularySheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(find<WrappingLabel>(sheet, QStringLiteral("vocabularyMessage"))->isVisible());
    EXPECT_FALSE(find<ActionButton>(sheet, QStringLiteral("vocabularyAdd"))->isEnabled());
    // One character over the 80 that the message allows.
    const QString word(81, u'w');
    termInput(sheet)->setFocus();
    QTest::keyClicks(termInput(sheet), word);
    // The button asks only for some text and not for a length within the limit. The refusal comes
    // after the click, as the model's message.
    EXPECT_TRUE(find<ActionButton>(sheet, QStringLiteral("vocabularyAdd"))->isEnabled());
    QTest::mouseClick(find<ActionButton>(sheet, QStringLiteral("vocabularyAdd")), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return model->message().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(adding());
    EXPECT_TRUE(find<WrappingLabel>(sheet, QStringLiteral("vocabularyMessage"))->isVisible());
    EXPECT_EQ(find<WrappingLabel>(sheet, QStringLiteral("vocabularyMessage"))->text(),
              QStringLiteral("Use up to 80 characters for a word or name."));
    EXPECT_EQ(termInput(sheet)->text(), word);
    EXPECT_EQ(model->preferences()->cache().dictionary.size(), 1);
    shots(*sheet, QStringLiteral("vocabulary-sheet-refused"));

    // Cancel closes the sheet but leaves the term with the page, so opening the sheet again brings
    // back the same 81 characters.
    QTest::mouseClick(find<ActionButton>(sheet, QStringLiteral("vocabularyCancel")), Qt::LeftButton);
    EXPECT_FALSE(adding());
    EXPECT_FALSE(sheet->isVisible());
    sheet = openSheet();
    EXPECT_EQ(termInput(sheet)->text(), word);
    // Escape is Cancel.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(adding());
    EXPECT_EQ(view->term(), word);
}

TEST_F(VocabularyViewTest, ReturnInTheTermAddsTheWordClosesTheSheetAndClearsIt)
{
    signIn({QStringLiteral("Quibrel")});
    open();
    VocabularySheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    termInput(sheet)->setFocus();
    QTest::keyClicks(termInput(sheet), QStringLiteral("   "));
    EXPECT_FALSE(find<ActionButton>(sheet, QStringLiteral("vocabularyAdd"))->isEnabled()) << "spaces only";
    // Typed after the three spaces, this makes the field "   Ada ". The key expected in the list
    // is "Ada", so the white space around a word must be dropped when it is added.
    QTest::keyClicks(termInput(sheet), QStringLiteral("Ada "));
    QTest::keyClick(termInput(sheet), Qt::Key_Return);
    // Adding finishes some time after the key press, so the test waits for the sheet to close
    // before it reads the term and the rows.
    ASSERT_TRUE(serveUntil([this] { return !adding(); }));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(view->term(), QString());
    EXPECT_EQ(shownKeys(), (QStringList{"Quibrel", "Ada"}));
    sheet = openSheet();
    EXPECT_EQ(termInput(sheet)->text(), QString());
}

TEST_F(VocabularyViewTest, TheSnippetSheetWantsAPhraseAndAText)
{
    signIn({});
    open(false);
    VocabularySheet* sheet = openSheet();
    ASSERT_TRUE(sheet && expansionEditor(sheet));
    termInput(sheet)->setFocus();
    // A phrase without a text is not enough, so the add button must still be off.
    QTest::keyClicks(termInput(sheet), QStringLiteral("sig"));
    EXPECT_FALSE(find<ActionButton>(sheet, QStringLiteral("vocabularyAdd"))->isEnabled());
    auto* text = find<QPlainTextEdit>(sheet, QStringLiteral("vocabularyExpansionText"));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("  "));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(find<ActionButton>(sheet, QStringLiteral("vocabularyAdd"))->isEnabled())
        << "white space and a line break only";
    EXPECT_TRUE(sheet->isVisible()) << "Return in the text is a line break";
    // The text's border, drawn at the middle of its top edge, takes the accent while it has the focus.
    const VocabularyExpansionEditor* field = expansionEditor(sheet);
    const QPoint edge = field->mapTo(sheet, QPoint(field->width() / 2, 0));
    // Grabbed before shots() runs, while the light scheme from SetUp() still holds, so the accent
    // to compare with is the light one.
    EXPECT_TRUE(pixelNear(sheet->grab().toImage(), edge.x(), edge.y(), Palette::accent(Appearance::light), 3));
    QTest::keyClicks(text, QStringLiteral("Best regards"));
    EXPECT_TRUE(find<ActionButton>(sheet, QStringLiteral("vocabularyAdd"))->isEnabled());
    shots(*sheet, QStringLiteral("vocabulary-snippet-sheet"));
    QTest::mouseClick(find<ActionButton>(sheet, QStringLiteral("vocabularyAdd")), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return !adding(); }));
    ASSERT_EQ(model->preferences()->cache().snippets.size(), 1);
    // The field held two spaces, a line break and then "Best regards". The stored text lacks the
    // white space in front, so it was trimmed on the way in.
    EXPECT_EQ(model->preferences()->cache().snippets.first().expansion, QStringLiteral("Best regards"));
}

// Signing out takes the stored word off the page, so the empty state comes up and its button is
// the one checked at the end. The check before it shows that adding was possible while signed in.
TEST_F(VocabularyViewTest, SignedOutTheAddButtonsAreOff)
{
    signIn({QStringLiteral("Quibrel")});
    open();
    EXPECT_TRUE(headerAddButton()->isEnabled());
    awaitTask(model->account()->signOut());
    ASSERT_EQ(model->account()->userID(), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_TRUE(emptyState()->isVisible());
    EXPECT_FALSE(firstEntryButton()->isEnabled());
}

TEST_F(VocabularyViewTest, AMessageTheModelAlreadyHoldsShowsInTheSheet)
{
    signIn({});
    // Set before the page exists, so no change of the message follows that the page or sheet could
    // react to. It shows only if the value already held is read when they are built or opened.
    model->setMessage(QStringLiteral("Earlier trouble"));
    open();
    VocabularySheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(find<WrappingLabel>(sheet, QStringLiteral("vocabularyMessage"))->isVisible());
    EXPECT_EQ(find<WrappingLabel>(sheet, QStringLiteral("vocabularyMessage"))->text(),
              QStringLiteral("Earlier trouble"));
}

} // namespace
