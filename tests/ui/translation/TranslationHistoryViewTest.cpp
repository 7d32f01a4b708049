/*
 * Runs the page of saved translations against the fixture's model, whose stored records the tests
 * supply. save() fills the store and has the model load it, make() builds the page on that model,
 * and the tests then act on the listed rows and compare them with model->records(). Deleting and
 * renaming go through a row's menu into the model, and the rows must follow; opening a row must
 * reach both the model and the host's callback. Row lookups read the current layout each time, so
 * they reflect the search and earlier deletions. The search and elision suites call static
 * functions of the classes directly and need no page.
 */
#include "ui/translation/TranslationHistoryView.h"

#include "TranslationViewFixture.h"
#include "support/ActionButtonLook.h"
#include "support/FieldInput.h"
#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "support/ScopedLocale.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Divider.h"
#include "ui/kit/FeatureIcon.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/ShortDateTime.h"
#include "ui/kit/SymbolView.h"
#include "ui/translation/TranslationHistoryList.h"
#include "ui/translation/TranslationHistoryOpenButton.h"
#include "ui/translation/TranslationHistoryRow.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using State = TranslationModel::State;

// Builds a record with fixed languages and date, so nothing depends on the clock. All records
// share that date, which means tests tell rows apart by title and expect the order of the list
// they passed to save().
TranslationRecord record(const QString& title, QList<TranslationLine> lines = {},
                         TranslationMode mode = TranslationMode::microphone)
{
    TranslationRecord saved;
    saved.title = title;
    saved.mode = mode;
    saved.source = QStringLiteral("en");
    saved.target = QStringLiteral("de");
    // The test of the rows' descriptions repeats this date and time, so the two have to change
    // together.
    saved.date = QDateTime(QDate(2026, 3, 5), QTime(15, 42));
    saved.lines = std::move(lines);
    return saved;
}

TranslationLine line(const QString& original, const QString& translated)
{
    // The original text doubles as the id, so lines within one record should have different
    // originals.
    return TranslationLine{.id = original,
                           .start = 0,
                           .end = 1000,
                           .original = original,
                           .translated = translated,
                           .language = QStringLiteral("en"),
                           .final = true};
}

// Where the title's ink lies: the first band of drawn rows from the top of the button's own drawing
// (the tile is a child of its own and stays out of it).
struct TitleInk
{
    // All four values are pixel positions in the button's image, with -1 for no ink found. The
    // right and bottom ends are inclusive, so a width needs one added.
    int left = -1;
    int right = -1;
    // The rows with ink in the title's last two drawn columns.
    int endTop = -1;
    int endBottom = -1;
};

// Renders the button by itself, finds the topmost unbroken band of inked rows, and measures the
// columns within it. The text line below the title stays out because an empty row ends the band.
// For the same reason a title needs letters that bridge its gaps: a lone "i" would be cut off
// below its dot.
TitleInk titleInk(TranslationHistoryOpenButton& open)
{
    // Empty render flags leave out the window background as well as the children, so a pixel's
    // alpha alone tells whether something was drawn there.
    const QImage image = drawnAlone(open, QWidget::RenderFlags());
    // Requires more than about a quarter of full opacity, so that faint antialiased edges do not
    // count as ink.
    const auto inked = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 64; };
    const auto rowInked = [&](int y) {
        for (int x = 0; x < image.width(); ++x) {
            if (inked(x, y)) {
                return true;
            }
        }
        return false;
    };
    int top = 0;
    while (top < image.height() && !rowInked(top)) {
        ++top;
    }
    int bottom = top;
    // Stops before the first row without ink, which is the gap under the title.
    while (bottom + 1 < image.height() && rowInked(bottom + 1)) {
        ++bottom;
    }
    TitleInk ink;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (inked(x, y)) {
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    // Looks at the last two inked columns to learn how tall the title's end is: a few low rows for
    // an ellipsis, more for a letter. The check on ink.right keeps the column before it from being
    // negative and skips the loop when nothing was drawn.
    for (int y = top; y <= bottom && ink.right >= 1; ++y) {
        if (inked(ink.right, y) || inked(ink.right - 1, y)) {
            ink.endTop = ink.endTop < 0 ? y : ink.endTop;
            ink.endBottom = y;
        }
    }
    return ink;
}

// The measurements below hold only while this is the same font the button draws its title with.
QFont titleFont()
{
    return KitPainting::font(TranslationHistoryOpenButton::titlePixels, QFont::DemiBold);
}

QStringList titles(const QList<TranslationRecord>& records)
{
    QStringList names;
    for (const TranslationRecord& each : records) {
        names.append(each.title);
    }
    return names;
}

// Pointers from rows() and row() are good only while the record exists, because a deleted record
// takes its row widget along. Tests that delete a row look the rest up again or hold a QPointer.
class TranslationHistoryViewTest : public TranslationViewFixture
{
protected:
    // The account's saved translations, newest first, as the model reads them when it is configured.
    void save(QList<TranslationRecord> records)
    {
        history->reading.records = records;
        model->configure(user);
        // Loading takes turns of the event loop, so the page is built only after the records have
        // arrived. ASSERT_TRUE returns from the function on failure, which is why this helper has
        // to return void.
        ASSERT_TRUE(serveUntil([&] { return model->records() == records; }));
    }

    TranslationHistoryView& make()
    {
        // The callback stands for the host's action and only counts its calls, so a test can tell
        // one opening from none or two.
        view = std::make_unique<TranslationHistoryView>(model.get(), [this] { ++opens; });
        view->resize(700, 640);
        view->show();
        return *view;
    }

    template <typename T = QWidget>
    T* part(const char* name)
    {
        return shown<T>(*view, QString::fromLatin1(name));
    }

    // The rows as listed, top to bottom.
    QList<TranslationHistoryRow*> rows() const
    {
        QList<TranslationHistoryRow*> listed;
        const QLayout* column = find(view.get(), QStringLiteral("history-list"))->layout();
        for (int i = 0; i < column->count(); ++i) {
            if (auto* row = qobject_cast<TranslationHistoryRow*>(column->itemAt(i)->widget())) {
                listed.append(row);
            }
        }
        return listed;
    }

    // Gives the first row whose record has this title, or null. It compares the stored title, not
    // the one shown, so line breaks and markup count as they were saved.
    TranslationHistoryRow* row(const QString& title) const
    {
        for (TranslationHistoryRow* each : rows()) {
            if (each->record().title == title) {
                return each;
            }
        }
        return nullptr;
    }

    // Replaces the whole text in one step, so the page sees a single change rather than one for
    // each letter.
    void type(const QString& text) { inputOf(*part<SearchField>("history-search"))->setText(text); }

    // A row's parts, found by their names as a user finds them on screen.
    static TranslationHistoryOpenButton* openOf(TranslationHistoryRow* row)
    {
        return find<TranslationHistoryOpenButton>(row, QStringLiteral("history-open"));
    }
    static PlainToolButton* moreOf(TranslationHistoryRow* row)
    {
        return find<PlainToolButton>(row, QStringLiteral("history-more"));
    }
    static QMenu* menuOf(TranslationHistoryRow* row) { return find<QMenu>(row, QStringLiteral("history-menu")); }
    static Divider* dividerOf(TranslationHistoryRow* row)
    {
        return find<Divider>(row, QStringLiteral("history-divider"));
    }
    // Chooses "Rename" or "Delete translation" in a row's "More" menu.
    static void choose(TranslationHistoryRow* row, const char* action)
    {
        auto* item = find<QAction>(row, QString::fromLatin1(action));
        ASSERT_NE(item, nullptr);
        item->trigger();
    }
    static void chooseRename(TranslationHistoryRow* row) { choose(row, "history-rename-action"); }
    static void chooseDelete(TranslationHistoryRow* row) { choose(row, "history-delete-action"); }
    // The rename prompt while it shows.
    QInputDialog* renamePrompt() const { return find<QInputDialog>(view.get(), QStringLiteral("history-rename")); }
    // The titles of the rows as listed, top to bottom.
    QStringList rowTitles() const
    {
        QStringList shown;
        for (TranslationHistoryRow* each : rows()) {
            shown.append(openOf(each)->accessibleName());
        }
        return shown;
    }

    // The shown empty state's title, detail and symbol.
    static QString labelText(QWidget* root, const char* name)
    {
        auto* label = root->findChild<KitLabel*>(QString::fromLatin1(name));
        return label != nullptr && label->isVisibleTo(root) ? label->text() : QString();
    }

    // Holds a raw pointer to the model and a callback into this fixture. Being a member of the
    // derived class, it is destroyed before the inherited model.
    std::unique_ptr<TranslationHistoryView> view;
    int opens = 0;
};

TEST_F(TranslationHistoryViewTest, NoRecordsShowTheEmptyHistoryWithoutASearchField)
{
    make();
    EXPECT_EQ(part("history-search"), nullptr);
    EXPECT_EQ(part("history-list"), nullptr);
    EXPECT_EQ(part("history-no-match"), nullptr);
    QWidget* empty = part("history-empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->findChild<SymbolView*>()->symbol(), QStringLiteral("clock"));
    EXPECT_EQ(labelText(empty, "emptyTitle"), QStringLiteral("Your translations, in one place."));
    EXPECT_EQ(labelText(empty, "emptyDetail"), QStringLiteral("Completed translations will appear here."));
    screenshotsInLightAndDark(*view, *source, QStringLiteral("translation-history-empty"), pageBackground);
}

// Rows show the mode's tile, the title, the first line's translation and the date; a record without
// lines only its title and date. Every row but the last has a divider.
TEST_F(TranslationHistoryViewTest, RowsShowTheirRecordsNewestFirstWithoutADividerUnderTheLast)
{
    // Fixes the language of dates for the rows and for the expected text, which is formatted with
    // the default locale too.
    ScopedLocale english(QStringLiteral("en_US"));
    // One record for each mode, in the same order as the tile colours below. The first has two
    // lines, so that a row showing more than its first translation would be noticed, and the
    // second has none.
    save({record(QStringLiteral("Standup"), {line(QStringLiteral("Good morning"), QStringLiteral("Guten Morgen")),
                                             line(QStringLiteral("Bye"), QStringLiteral("Tschüss"))}),
          record(QStringLiteral("Coffee chat"), {}, TranslationMode::conversation),
          record(QStringLiteral("Keynote"), {line(QStringLiteral("Welcome"), QStringLiteral("Willkommen"))},
                 TranslationMode::systemAudio),
          record(QStringLiteral("Film"), {line(QStringLiteral("Run"), QStringLiteral("Lauf"))},
                 TranslationMode::media)});
    make();
    ASSERT_NE(part("history-search"), nullptr);
    EXPECT_EQ(part("history-empty"), nullptr);
    ASSERT_EQ(rows().size(), 4);
    EXPECT_EQ(rowTitles(), (QStringList{"Standup", "Coffee chat", "Keynote", "Film"}));

    TranslationHistoryOpenButton* first = openOf(rows()[0]);
    // What a screen reader reads of a row: the title, then the first line's translation and the date.
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Standup"));
    EXPECT_EQ(first->accessibleDescription(),
              QStringLiteral("Guten Morgen\n") + ShortDateTime::text(QDateTime(QDate(2026, 3, 5), QTime(15, 42))));
    EXPECT_FALSE(openOf(rows()[1])->accessibleDescription().contains(QLatin1Char('\n')))
        << "a record without lines shows only its date";
    // A translation takes a line of its own above the date, so a row without one is lower.
    EXPECT_GT(first->height(), openOf(rows()[1])->height());

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(dividerOf(rows()[i])->isVisibleTo(view.get())) << i;
    }
    EXPECT_FALSE(dividerOf(rows()[3])->isVisibleTo(view.get()));
    const QRect divider(dividerOf(rows()[0])->mapTo(view.get(), QPoint(0, 0)), dividerOf(rows()[0])->size());
    EXPECT_EQ(divider.left(), 80);
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a view 700
    // wide the divider's last column is 677, and 700 - 677 - 1 = 22.
    EXPECT_EQ(view->width() - divider.right() - 1, 22);

    // The tiles in their modes' colours; the menu is a "More" button.
    const LightAndDark shots =
        screenshotsInLightAndDark(*view, *source, QStringLiteral("translation-history"), pageBackground);
    // Indexed like the rows: microphone, conversation, system audio, media. A change to the order
    // of the saved records has to be made here too.
    const std::array<QColor, 4> tiles{QColor(0xFF, 0x3B, 0x30), QColor(52, 199, 89), QColor(0x00, 0x7A, 0xFF),
                                      QColor(255, 149, 0)};
    for (int i = 0; i < 4; ++i) {
        const auto* icon = find<FeatureIcon>(openOf(rows()[i]), QStringLiteral("history-mode-icon"));
        ASSERT_NE(icon, nullptr) << i;
        // Four pixels in from the left edge at half height, which keeps clear of the tile's
        // corners and of its middle.
        const QPoint corner = icon->mapTo(view.get(), QPoint(4, icon->height() / 2));
        EXPECT_TRUE(pixelNear(shots.light, corner.x(), corner.y(), tiles[size_t(i)], 6)) << i;
    }
    const QPoint surface = rows()[0]->mapTo(view.get(), QPoint(8, 8));
    EXPECT_TRUE(pixelNear(shots.light, surface.x(), surface.y(), QColor(Qt::white)));
    EXPECT_TRUE(pixelNear(shots.dark, surface.x(), surface.y(), QColor(0x1E, 0x1E, 0x1E)));
    PlainToolButton* more = moreOf(rows()[0]);
    EXPECT_EQ(more->accessibleName(), QStringLiteral("More"));
    EXPECT_EQ(more->symbol(), QStringLiteral("ellipsis"));
    EXPECT_EQ(more->size(), QSize(28, 30));
    QStringList items;
    // The comparison covers the order of the entries and also that there are no others.
    for (QAction* action : menuOf(rows()[0])->actions()) {
        items.append(action->text());
    }
    EXPECT_EQ(items, (QStringList{"Rename", "Delete translation"}));
}

TEST_F(TranslationHistoryViewTest, DatesFollowTheLocale)
{
    const QDateTime date(QDate(2026, 3, 5), QTime(15, 42));
    // ICU writes a narrow no-break space before the day period.
    QString english = ShortDateTime::text(date, QLocale(QStringLiteral("en_US")));
    english.replace(QChar(0x202F), QLatin1Char(' '));
    EXPECT_EQ(english, QStringLiteral("Mar 5, 3:42 PM"));
    // The locale is passed in, so the default one plays no part. German is checked by its parts
    // only, which leaves the punctuation between date and time open.
    const QString german = ShortDateTime::text(date, QLocale(QStringLiteral("de_DE")));
    EXPECT_TRUE(german.contains(QStringLiteral("15:42"))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("März"))) << german.toStdString();
    EXPECT_FALSE(german.contains(QStringLiteral("PM")));
}

struct SearchCase
{
    const char* name;
    QString search;
    QStringList found;
};

// Needs neither a model nor a page, because the filter is a static function of records, text and
// locale.
class TranslationHistorySearch : public ::testing::TestWithParam<SearchCase>
{
};

// Containment of the text as typed, ignoring case but not accents, in titles, then originals, then
// translations.
TEST_P(TranslationHistorySearch, KeepsTheRecordsThatContainTheText)
{
    // Each record is there for some of the cases: "Meeting" is found only through its line, "café"
    // carries the accent, and "Notes" holds punctuation in its second line, so a search that
    // stopped at the first line would miss it.
    const QList<TranslationRecord> records{
        record(QStringLiteral("hello world")),
        record(QStringLiteral("Meeting"), {line(QStringLiteral("First point"), QStringLiteral("Erster Punkt"))}),
        record(QStringLiteral("café"), {line(QStringLiteral("Order"), QStringLiteral("Bestellung"))}),
        record(QStringLiteral("Notes"), {line(QStringLiteral("Ok"), QStringLiteral("Gut")),
                                         line(QStringLiteral("a.b*"), QStringLiteral("[x]"))}),
        record(QStringLiteral("Solo")),
    };
    // Compares titles in order, so the filter also has to keep the records in the order they came.
    EXPECT_EQ(
        titles(TranslationHistoryView::filteredRecords(records, GetParam().search, QLocale(QStringLiteral("en_US")))),
        GetParam().found);
}

// A single space finds the two records that contain one, "hello world" and "Meeting" with its
// "First point"; trimmed to nothing, it would keep all five. Read as a pattern, "a.b*" would also
// match the "af" in "café", so finding only "Notes" shows that it is taken literally.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationHistorySearch,
    ::testing::Values(SearchCase{"empty", QString(), {"hello world", "Meeting", "café", "Notes", "Solo"}},
                      SearchCase{"capitals", QStringLiteral("HELLO"), {"hello world"}},
                      SearchCase{"originalLine", QStringLiteral("first"), {"Meeting"}},
                      SearchCase{"translatedLineOnly", QStringLiteral("punkt"), {"Meeting"}},
                      SearchCase{"laterLine", QStringLiteral("[X]"), {"Notes"}},
                      SearchCase{"accentsCount", QStringLiteral("cafe"), {}},
                      SearchCase{"accentFound", QStringLiteral("CAFÉ"), {"café"}},
                      SearchCase{"oneSpace", QStringLiteral(" "), {"hello world", "Meeting"}},
                      SearchCase{"notTrimmed", QStringLiteral("hello "), {"hello world"}},
                      SearchCase{"noPatternSyntax", QStringLiteral("a.b*"), {"Notes"}},
                      SearchCase{"dotIsADot", QStringLiteral("a.c"), {}},
                      SearchCase{"nowhere", QStringLiteral("zebra"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The search as the user types it: no match shows "No matching entries" and "Clear search", which
// brings the list back.
TEST_F(TranslationHistoryViewTest, ASearchWithoutMatchesOffersToClearIt)
{
    save({record(QStringLiteral("hello world")),
          record(QStringLiteral("Meeting"), {line(QStringLiteral("Point"), QStringLiteral("Punkt"))})});
    make();
    type(QStringLiteral("HELLO"));
    EXPECT_EQ(part<SearchField>("history-search")->text(), QStringLiteral("HELLO"));
    // Read right after typing, without serving the event loop, so the list has to be filtered as
    // part of the text change.
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0]->record().title, QStringLiteral("hello world"));
    // This row stands above another in the full list but is the last one shown, and the divider
    // goes by what is shown.
    EXPECT_FALSE(dividerOf(rows()[0])->isVisibleTo(view.get()));

    // Appears only in a line's translation, and in another case, so neither titles nor originals
    // can account for the match.
    type(QStringLiteral("punkt"));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0]->record().title, QStringLiteral("Meeting"));
    screenshotsInLightAndDark(*view, *source, QStringLiteral("translation-history-searched"), pageBackground);

    type(QStringLiteral("zebra"));
    EXPECT_EQ(part("history-list"), nullptr);
    QWidget* noMatch = part("history-no-match");
    ASSERT_NE(noMatch, nullptr);
    EXPECT_EQ(noMatch->findChild<SymbolView*>()->symbol(), QStringLiteral("magnifyingglass"));
    EXPECT_EQ(labelText(noMatch, "emptyTitle"), QStringLiteral("No matching entries"));
    EXPECT_EQ(noMatch->findChild<KitLabel*>(QStringLiteral("emptyDetail")), nullptr) << "an empty detail";
    EXPECT_EQ(part("history-empty"), nullptr);
    screenshotsInLightAndDark(*view, *source, QStringLiteral("translation-history-no-match"), pageBackground);
    auto* clear = part<ActionButton>("history-clear-search");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("Clear search"));
    EXPECT_TRUE(drawnAs(*clear, ActionButtonLook::plain()));

    QTest::mouseClick(clear, Qt::LeftButton);
    // Clearing has to empty the field itself as well as bring back the rows, or the page would
    // show a text it no longer filters by.
    EXPECT_TRUE(part<SearchField>("history-search")->text().isEmpty());
    EXPECT_EQ(rows().size(), 2);
    EXPECT_NE(part("history-list"), nullptr);
    EXPECT_EQ(part("history-no-match"), nullptr);
}

// The search field goes with the last record, but the search text stays: the page keeps saying that
// nothing matches.
TEST_F(TranslationHistoryViewTest, DeletingTheLastRecordDuringASearchKeepsNoMatchingEntries)
{
    save({record(QStringLiteral("hello world"))});
    make();
    // Matches the only record, so it is the deletion and not the search that empties the list.
    type(QStringLiteral("hello"));
    ASSERT_EQ(rows().size(), 1);
    chooseDelete(rows()[0]);
    EXPECT_TRUE(model->records().isEmpty());
    EXPECT_EQ(part("history-search"), nullptr);
    EXPECT_NE(part("history-no-match"), nullptr);
    EXPECT_EQ(part("history-empty"), nullptr);
    // With the search field gone, this button is what remains on the page for dropping the search
    // text.
    EXPECT_NE(part("history-clear-search"), nullptr);
}

// "Delete translation" deletes at once; the row that becomes last loses its divider.
TEST_F(TranslationHistoryViewTest, DeletingTheLastRowTakesTheDividerFromTheNewLastRow)
{
    save({record(QStringLiteral("One")), record(QStringLiteral("Two")), record(QStringLiteral("Three"))});
    make();
    // Kept across the deletion to show that the surviving row is the same widget and was not
    // rebuilt. Its divider has to change in place.
    TranslationHistoryRow* two = row(QStringLiteral("Two"));
    ASSERT_TRUE(dividerOf(two)->isVisibleTo(view.get()));
    chooseDelete(row(QStringLiteral("Three")));
    EXPECT_EQ(titles(model->records()), (QStringList{"One", "Two"}));
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows()[1], two) << "the other rows stay";
    EXPECT_FALSE(dividerOf(two)->isVisibleTo(view.get()));
    EXPECT_TRUE(dividerOf(rows()[0])->isVisibleTo(view.get()));
    // The model's records change at once, but the save reaches the store later, so the test waits
    // for it.
    ASSERT_TRUE(serveUntil([&] { return history->saves.size() >= 1; }));
}

// The row's own menu deletes its record: the row goes once the menu has returned.
TEST_F(TranslationHistoryViewTest, TheMenuOfTheDeletedRowReturnsSafely)
{
    save({record(QStringLiteral("One")), record(QStringLiteral("Two"))});
    make();
    // Becomes null when the row widget is destroyed, which is how the test learns that the row has
    // gone.
    QPointer<TranslationHistoryRow> two = row(QStringLiteral("Two"));
    QMenu* menu = menuOf(two);
    // The choice is arranged before the click because the click may not return until the menu
    // closes. aboutToShow comes before the menu is visible, so the key press is queued and runs
    // once the menu is up and handling events.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, two] {
        QMetaObject::invokeMethod(
            menu,
            [menu, two] {
                menu->setActiveAction(find<QAction>(two.data(), QStringLiteral("history-delete-action")));
                QTest::keyClick(menu, Qt::Key_Return);
            },
            Qt::QueuedConnection);
    });
    QTest::mouseClick(moreOf(two), Qt::LeftButton);
    // The row does not have to be gone when the click returns. Serving events gives a deferred
    // deletion time to run.
    ASSERT_TRUE(serveUntil([&] { return two.isNull(); }));
    EXPECT_EQ(titles(model->records()), QStringList{"One"});
}

struct RenameCase
{
    const char* name;
    QString typed;
    // Chooses the button to press: true for Save, false for Cancel.
    bool save;
    // The title the record must have afterwards, which is the old one when the rename is ignored
    // or cancelled.
    QString title;
};

class TranslationHistoryRename : public TranslationHistoryViewTest, public ::testing::WithParamInterface<RenameCase>
{
};

// "Rename" opens the prompt with the current title; Save gives the model the field's text (which
// trims it, keeps 120 characters and ignores a blank title), Cancel nothing; it closes either way.
TEST_P(TranslationHistoryRename, SavesThroughTheModel)
{
    // The second record is there to show that only the chosen one is renamed.
    save({record(QStringLiteral("Old title")), record(QStringLiteral("Other"))});
    make();
    TranslationHistoryRow* old = row(QStringLiteral("Old title"));
    chooseRename(old);
    QInputDialog* prompt = renamePrompt();
    ASSERT_NE(prompt, nullptr);
    // Key presses and clicks go to a real window here, so it has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Rename translation"));
    auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("history-rename-field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Old title"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Title"));
    auto* buttons = prompt->findChild<QDialogButtonBox*>();
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Save"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

    // The field starts with the current title, so it is selected for the typed text to replace it.
    // Otherwise the spaces-only case would still contain the old title and would not be blank.
    field->selectAll();
    QTest::keyClicks(field, GetParam().typed);
    QTest::mouseClick(buttons->button(GetParam().save ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    // Waits for the prompt to disappear before looking at the result, since it may be removed
    // after the click has returned.
    ASSERT_TRUE(serveUntil([&] { return renamePrompt() == nullptr; }));
    EXPECT_EQ(model->records()[0].title, GetParam().title);
    EXPECT_EQ(model->records()[1].title, QStringLiteral("Other"));
    // Looks the row up by its new title and expects the earlier pointer, so the row has to be
    // updated in place.
    EXPECT_EQ(row(GetParam().title), old) << "the same row shows the new title";
}

// Typing 130 letters and saving leaves the first 120. The spaces-only case presses Save as well,
// so the old title survives there because the blank one is refused, not because of Cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationHistoryRename,
    ::testing::Values(RenameCase{"saved", QStringLiteral("New title"), true, QStringLiteral("New title")},
                      RenameCase{"cutTo120", QString(130, QLatin1Char('x')), true, QString(120, QLatin1Char('x'))},
                      RenameCase{"spacesOnly", QStringLiteral("   "), true, QStringLiteral("Old title")},
                      RenameCase{"cancelled", QStringLiteral("New title"), false, QStringLiteral("Old title")}),
    [](const auto& info) { return std::string(info.param.name); });

// Dismissing the prompt (Escape) ends the rename without a change.
TEST_F(TranslationHistoryViewTest, DismissingThePromptRenamesNothing)
{
    save({record(QStringLiteral("Old title"))});
    make();
    chooseRename(rows()[0]);
    QInputDialog* prompt = renamePrompt();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("history-rename-field"));
    takeScreenshot(*prompt, QStringLiteral("translation-history-rename"), pageBackground(false));
    // The field has to differ from the stored title, or a rename carried out by mistake would go
    // unnoticed.
    field->setText(QStringLiteral("Changed"));
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(serveUntil([&] { return renamePrompt() == nullptr; }));
    EXPECT_EQ(model->records()[0].title, QStringLiteral("Old title"));
}

// Opening a row opens the record in the model, then runs the host's action.
TEST_F(TranslationHistoryViewTest, ARowOpensItsRecord)
{
    // Uses a mode other than the default of record(), so the mode check below shows that the model
    // took it from the opened record. The record is kept for comparing its id.
    const TranslationRecord saved = record(
        QStringLiteral("Keynote"), {line(QStringLiteral("Hi"), QStringLiteral("Hallo"))}, TranslationMode::systemAudio);
    save({saved});
    make();
    TranslationHistoryOpenButton* open = openOf(rows()[0]);
    ASSERT_TRUE(open->isEnabled());
    // Clicks 10 pixels from the right end, well beyond the short title, to show that the button
    // responds across its width.
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(open->width() - 10, open->height() / 2));
    EXPECT_EQ(opens, 1);
    ASSERT_TRUE(model->viewedRecord().has_value());
    EXPECT_EQ(model->viewedRecord()->id, saved.id);
    EXPECT_EQ(model->mode(), TranslationMode::systemAudio);
    EXPECT_TRUE(model->workspacePresented());
}

// The parameter is true for a paused session and false for a running one.
class TranslationHistoryDuringSession : public TranslationHistoryViewTest, public ::testing::WithParamInterface<bool>
{
};

// While a session runs or is paused, rows cannot be opened but can be renamed and deleted.
TEST_P(TranslationHistoryDuringSession, RowsCannotBeOpenedButCanBeRenamedAndDeleted)
{
    save({record(QStringLiteral("Old")), record(QStringLiteral("Gone"))});
    make();
    // The session starts after the page is built, so rows that already exist have to become
    // disabled.
    run(TranslationMode::microphone);
    if (GetParam()) {
        pause();
    }
    // A paused session has saved its own record beside the others.
    ASSERT_GE(rows().size(), 2);
    for (TranslationHistoryRow* each : rows()) {
        EXPECT_FALSE(openOf(each)->isEnabled());
        EXPECT_TRUE(moreOf(each)->isEnabled());
    }
    // A click on the disabled button must reach neither the host's callback nor the model.
    QTest::mouseClick(openOf(row(QStringLiteral("Old"))), Qt::LeftButton);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(model->viewedRecord().has_value());

    chooseDelete(row(QStringLiteral("Gone")));
    chooseRename(row(QStringLiteral("Old")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(renamePrompt()));
    // Fills in and accepts the prompt directly, as the typing and the buttons are covered by the
    // rename suite. The titles are read straight afterwards, so the model has to be renamed before
    // accept() returns.
    renamePrompt()->setTextValue(QStringLiteral("Renamed"));
    renamePrompt()->accept();
    const QStringList left = titles(model->records());
    // Looks for single titles rather than comparing the whole list, which may also hold the
    // session's own record.
    EXPECT_TRUE(left.contains(QStringLiteral("Renamed")));
    EXPECT_FALSE(left.contains(QStringLiteral("Gone")));
    EXPECT_FALSE(left.contains(QStringLiteral("Old")));
    ASSERT_NE(row(QStringLiteral("Renamed")), nullptr);
    // The row must still be closed to opening after it has taken the new title.
    EXPECT_FALSE(openOf(row(QStringLiteral("Renamed")))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(States, TranslationHistoryDuringSession, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("paused") : std::string("running"); });

// Titles and line texts are plain text on one line: markup is shown as typed, a line break as a space.
TEST_F(TranslationHistoryViewTest, TitlesAreShownAsPlainTextOnOneLine)
{
    // Covers both kinds of line break. The pair "\r\n" has to become one space, not two.
    save({record(QStringLiteral("<b>x</b>\ny"), {line(QStringLiteral("a"), QStringLiteral("<i>one</i>\r\ntwo"))})});
    make();
    TranslationHistoryOpenButton* open = openOf(rows()[0]);
    // Drawn as typed on one line: as wide as the literal text, far wider than "x y" in bold.
    const TitleInk ink = titleInk(*open);
    // The title starts after the tile and the gap beside it, so this is the column where its ink
    // should begin, give or take the first letter's own margin.
    const int leading = int(TranslationHistoryOpenButton::iconSize) + TranslationHistoryOpenButton::iconSpacing;
    EXPECT_NEAR(ink.left, leading, 2);
    // ink.right is the last inked column, so 1 is added to get a width. The literal text with its
    // tags is what is measured; rendered markup would come out much narrower.
    EXPECT_NEAR(ink.right + 1 - leading, QFontMetrics(titleFont()).horizontalAdvance(QStringLiteral("<b>x</b> y")), 3);
    EXPECT_EQ(open->accessibleName(), QStringLiteral("<b>x</b> y"));
    // The part before the first line break is the translation; the date follows it.
    EXPECT_EQ(open->accessibleDescription().section(QLatin1Char('\n'), 0, 0), QStringLiteral("<i>one</i> two"));
    takeScreenshot(*view, QStringLiteral("translation-history-plain-text"), pageBackground(false));
}

// A long title is cut with an ellipsis to the row's width, never wrapped.
TEST_F(TranslationHistoryViewTest, ALongTitleIsCutToTheRow)
{
    save({record(QString(300, QLatin1Char('w')))});
    make();
    TranslationHistoryOpenButton* open = openOf(rows()[0]);
    // The title runs up to the button's end and stops in dots: its last columns hold ink only low on
    // the line, where a "w" would reach up to the x-height.
    const TitleInk ink = titleInk(*open);
    const QFontMetrics metrics(titleFont());
    EXPECT_LT(ink.right, open->width());
    // The end of the ink may fall short of the button's edge by no more than a "w" and the
    // ellipsis. With a larger gap, another letter would have fitted.
    EXPECT_GT(ink.right, open->width() - metrics.horizontalAdvance(QStringLiteral("w…")) - 2);
    EXPECT_LE(ink.endBottom - ink.endTop, 3);
    // Ties the limit to the font: ink at least half as tall as a small letter would mean that the
    // title ends in a "w" and not in dots.
    EXPECT_LT(ink.endBottom - ink.endTop, metrics.xHeight() / 2);
    EXPECT_LE(open->x() + open->width(), moreOf(rows()[0])->x());
    // Wrapping would need more than the height of the size hint.
    EXPECT_EQ(open->height(), open->sizeHint().height());
}

// A line of the button is cut with "…" only where it is wider than the room it is drawn in, and
// then to the longest start that fits with the ellipsis.
struct ElisionCase
{
    const char* name;
    QString text;
    // The room, from the text's own width.
    int room;
};

class TranslationHistoryElision : public ::testing::TestWithParam<ElisionCase>
{
};

TEST_P(TranslationHistoryElision, CutsOnlyWhatDoesNotFit)
{
    const ElisionCase& c = GetParam();
    const QFontMetrics metrics(titleFont());
    // Derived from the font's own measurements, so the cases do not depend on which font is
    // installed.
    const int width = metrics.horizontalAdvance(c.text) + c.room;
    const QString shown = TranslationHistoryOpenButton::elided(c.text, titleFont(), width);
    // Text that fits, the empty one included, has to come back unchanged and without an ellipsis.
    if (c.room >= 0) {
        EXPECT_EQ(shown, c.text);
        return;
    }
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its final ellipsis, the result has to be an unaltered start of the text.
    EXPECT_TRUE(c.text.startsWith(shown.chopped(1)));
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
    // One character more would not have fitted.
    EXPECT_GT(metrics.horizontalAdvance(c.text.left(shown.size()) + QChar(0x2026)), width);
}

// The first three cases must return the text as it is. One pixel too few already forces a cut, and
// the long title puts the cut far inside the text.
INSTANTIATE_TEST_SUITE_P(Widths, TranslationHistoryElision,
                         ::testing::Values(ElisionCase{"Room", QStringLiteral("Hello world"), 40},
                                           ElisionCase{"ExactFit", QStringLiteral("Hello world"), 0},
                                           ElisionCase{"Empty", QString(), 0},
                                           ElisionCase{"OnePixelShort", QStringLiteral("Hello world"), -1},
                                           ElisionCase{"LongTitle", QString(300, QLatin1Char('w')), -3000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
