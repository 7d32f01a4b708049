/*
 * Starts AppModel from different stored defaults and checks what it reads, what it writes and what
 * reaches the shortcut. Defaults and fakes are set up before start(), because the tests look at
 * the state the model comes up with. Setters are called on the running model, and the settings are
 * synced before the stored values are inspected. One test also destroys the model and starts again
 * on the same settings to show that a value survives.
 */
#include "support/AppModelFixture.h"

#include "dictation/GlobalShortcut.h"
#include "support/FakeKeyEventSource.h"
#include "support/FakeLoginItemService.h"

#include <QSettings>

class AppModelStartup : public AppModelFixture
{
};

TEST_F(AppModelStartup, WithoutDefaultsStartsSignedOutOnTheAccountPageWithTheTour)
{
    // Set before start(), so that the launchAtLogin checked below can be true without any stored
    // default for it.
    loginItem->current = LoginItemService::Status::enabled;
    start();

    EXPECT_EQ(model->page(), AppModel::Page::account);
    EXPECT_TRUE(bar().showBar());
    EXPECT_EQ(session().shortcutChoice(), ShortcutChoice::controlOption);
    EXPECT_EQ(shortcut->choice(), ShortcutChoice::controlOption);
    // An ASSERT, because the next line dereferences the optional and must not run on an empty one.
    ASSERT_EQ(model->productJourney(), ProductJourney{});
    EXPECT_FALSE(model->productJourney()->replay);
    EXPECT_EQ(model->account()->userID(), std::nullopt);
    EXPECT_TRUE(model->preferences()->launchAtLogin());
    EXPECT_EQ(session().phase(), DictationPhase::idle);
    // The permissions were read and the shortcut watches the keyboard.
    EXPECT_TRUE(model->inputPermissionsReady());
    EXPECT_TRUE(keys->isRunning());
    // Reading the defaults wrote none of them back.
    settings->sync();
    EXPECT_FALSE(settings->contains(QStringLiteral("showBar")));
    EXPECT_FALSE(settings->contains(QStringLiteral("shortcut")));
}

// Completing the tour is remembered: the next start opens without it. The shell hears of it once.
TEST_F(AppModelStartup, CompletingTheTourStoresItAndClearsTheJourneyOnce)
{
    start();
    ASSERT_TRUE(model->productJourney().has_value());
    int journeyChanges = 0;
    // The lambda holds a reference to a local counter. The connection ends with the model, which
    // model.reset() destroys while the counter still exists.
    QObject::connect(model.get(), &AppModel::productJourneyChanged, [&journeyChanges] { ++journeyChanges; });
    const int before = presentations;

    model->journeys()->completeProductJourney();
    EXPECT_EQ(model->productJourney(), std::nullopt);
    EXPECT_EQ(journeyChanges, 1);
    EXPECT_EQ(presentations, before + 1);
    settings->sync();
    EXPECT_EQ(settings->value(QStringLiteral("product.guide.v1")).toBool(), true);

    // The old model goes first, so the second start can know of the finished tour only through the
    // settings.
    model.reset();
    start();
    EXPECT_EQ(model->productJourney(), std::nullopt);
}

struct StoredDefaults
{
    const char* name;
    // Raw text for the settings file, a key=value line with its newline, so that a case can also
    // store values the setters would not write.
    QByteArray lines;
    bool showBar;
    ShortcutChoice choice;
};

class AppModelStoredDefaults : public AppModelStartup, public ::testing::WithParamInterface<StoredDefaults>
{
};

// Unusable values fall back to the default instead of failing: "leftOption" gives controlOption,
// and "yes" or "0" leave the bar shown. A plain QVariant::toBool() on the text "0" would give
// false and hide the bar, so the reader has to be stricter than that.
TEST_P(AppModelStoredDefaults, ReadsTheBarAndTheShortcutFromTheDefaults)
{
    writeDefaults(GetParam().lines);
    start();
    EXPECT_EQ(bar().showBar(), GetParam().showBar);
    EXPECT_EQ(session().shortcutChoice(), GetParam().choice);
    EXPECT_EQ(shortcut->choice(), GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, AppModelStoredDefaults,
    ::testing::Values(StoredDefaults{"fn", "shortcut=fn\n", true, ShortcutChoice::fn},
                      StoredDefaults{"rightOption", "shortcut=rightOption\n", true, ShortcutChoice::rightOption},
                      StoredDefaults{"unknownShortcut", "shortcut=leftOption\n", true, ShortcutChoice::controlOption},
                      StoredDefaults{"barHidden", "showBar=false\n", false, ShortcutChoice::controlOption},
                      StoredDefaults{"barAsText", "showBar=yes\n", true, ShortcutChoice::controlOption},
                      StoredDefaults{"barAsNumber", "showBar=0\n", true, ShortcutChoice::controlOption}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppModelStartup, SettersStoreTheirValueAndReachTheShortcut)
{
    start();
    const int before = presentations;
    bar().setShowBar(false);
    session().setShortcutChoice(ShortcutChoice::rightOption);
    // Only an increase is asked for, as two setters ran and either may have presented.
    EXPECT_GT(presentations, before);
    EXPECT_EQ(shortcut->choice(), ShortcutChoice::rightOption);

    settings->sync();
    const QSettings stored(settings->fileName(), QSettings::IniFormat);
    // Compared as text, since the spelling matters: the reading tests above accept "false" as
    // hiding the bar but not "0".
    EXPECT_EQ(stored.value(QStringLiteral("showBar")).toString(), QStringLiteral("false"));
    EXPECT_EQ(stored.value(QStringLiteral("shortcut")).toString(), QStringLiteral("rightOption"));
}
