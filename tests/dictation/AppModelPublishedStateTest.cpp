/*
 * Records what AppModel's change signals publish and checks that they fire when the value behind
 * them changes and stay silent otherwise. Each test brings the model to a known state, attaches an
 * Emissions recorder that pairs a signal with its getter, and then compares the recorded sequence
 * after each step. The recorders come after the start-up calls, so the initial values are not in
 * the lists. The parameterised test runs one change and its reversal at a time and compares
 * AppModel's start permission with the one the translation model publishes.
 */
#include "core/InputCredentials.h"
#include "support/AppModelFixture.h"
#include "support/AppModelTesting.h"
#include "support/AwaitTask.h"
#include "support/Emissions.h"
#include "support/FakeFocusedElementReader.h"
#include "support/FakeMicrophonePermission.h"
#include "support/FakeUpdateFramework.h"
#include "translation/TranslationModel.h"
#include "updates/AppUpdates.h"

#include <QSettings>

#include <vector>

using namespace std::chrono_literals;

namespace {

class AppModelPublishedState : public AppModelFixture
{
public:
    // Signed in, past both guides, so that a dictation starts at once.
    void startSignedIn()
    {
        // Both guide keys are stored before start(), so that the model finds them when it comes
        // up; the session and the store follow once it runs.
        settings->setValue(AppModel::productGuideKey.toString(), true);
        settings->setValue(AppModel::inputGuideKey(user), true);
        serveSync();
        start();
        storeSession();
        openStore();
    }

    // The permissions as the desktop now gives them, read again.
    void permissions(bool microphone, bool accessibility)
    {
        microphonePermission->authorized = microphone;
        reader->trusted = accessibility;
        // The fakes are set first because the refresh reads them, and it is awaited so that
        // callers can check the recorded signals right after this returns.
        awaitTask(model->refreshPermissions());
    }
};

TEST_F(AppModelPublishedState, TheOutputLanguageLabelChangesWithTheLanguageOnly)
{
    startSignedIn();
    Emissions<QString> label(*model, &AppModel::outputLanguageLabelChanged,
                             [this] { return model->outputLanguageLabel(); });
    EXPECT_EQ(model->outputLanguageLabel(), QStringLiteral("Original"));

    awaitTask(model->preferences()->setOutputLanguage(QStringLiteral("de")));
    ASSERT_EQ(label.values, std::vector<QString>{QStringLiteral("German")});

    // Other edits of the cached preferences leave the label alone.
    awaitTask(model->preferences()->toggleFavoriteLanguage(QStringLiteral("fr")));
    // Choosing the language that is already set is the duplicate case: the list must stay at one
    // entry.
    awaitTask(model->preferences()->setOutputLanguage(QStringLiteral("de")));
    // Lets the sync run to its end, so that a label signal caused by a late answer would be
    // counted as well.
    EXPECT_TRUE(serveUntil([this] { return !model->preferences()->syncBusy(); }));
    EXPECT_EQ(label.values.size(), 1u);

    // No output language at all brings the label back to "Original", which is a real change and
    // adds a second entry.
    awaitTask(model->preferences()->setOutputLanguage(std::nullopt));
    EXPECT_EQ(label.values.back(), QStringLiteral("Original"));
    EXPECT_TRUE(label.firedOnlyOnChanges());
}

TEST_F(AppModelPublishedState, InputReadinessFollowsThePermissionsAndTheUser)
{
    start();
    Emissions<bool> permissionsReady(*model, &AppModel::inputPermissionsReadyChanged,
                                     [this] { return model->inputPermissionsReady(); });
    Emissions<bool> ready(*model, &AppModel::inputReadyChanged, [this] { return model->inputReady(); });
    // Permissions alone are not enough: no user is signed in yet, so inputReady stays false beside
    // a true inputPermissionsReady.
    ASSERT_TRUE(model->inputPermissionsReady());
    ASSERT_FALSE(model->inputReady());

    // Signed out, the permissions come and go without making input ready.
    permissions(false, true);
    // The second of three refreshes goes from one missing permission to two. The combined answer
    // is false both times, so the three calls leave just two entries, false and true.
    permissions(false, false);
    permissions(true, true);
    EXPECT_EQ(permissionsReady.values, (std::vector<bool>{false, true}));
    EXPECT_TRUE(ready.values.empty());

    // With the permissions already granted, the user is the last thing lacking, and input becomes
    // ready here.
    openStore();
    EXPECT_EQ(ready.values, std::vector<bool>{true});
    permissions(true, false);
    EXPECT_EQ(ready.values, (std::vector<bool>{true, false}));
    // Input is already not ready because accessibility is missing, so signing out adds no entry.
    // When the permissions return there is no user, and ready has to stay silent while
    // permissionsReady records its fourth value.
    model->account()->resetAccount();
    permissions(true, true);
    EXPECT_EQ(ready.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(permissionsReady.values, (std::vector<bool>{false, true, false, true}));

    EXPECT_TRUE(permissionsReady.firedOnlyOnChanges());
    EXPECT_TRUE(ready.firedOnlyOnChanges());
}

// One thing the translation model's start permission reads, changed and changed back.
struct StartCase
{
    const char* name;
    std::function<void(AppModelPublishedState&)> change;
    // Left empty where the change is not undone; the test then skips its second half.
    std::function<void(AppModelPublishedState&)> revert;
    // The permission while changed; the same as before: no signal at all.
    bool mayStartWhileChanged;
};

class AppModelTranslationStart : public AppModelPublishedState, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(AppModelTranslationStart, AnnouncesExactlyTheChangesOfThePermission)
{
    startSignedIn();
    // Comes before the recorders are attached, so anything it announces stays out of the recorded
    // lists.
    updates->start(true);
    ASSERT_TRUE(model->translationMayStart());
    Emissions<bool> mayStart(*model, &AppModel::translationStartChanged,
                             [this] { return model->translationMayStart(); });
    // The translation model publishes the same answer to its own views.
    ASSERT_TRUE(translations->startAllowed());
    Emissions<bool> allowed(*translations, &TranslationModel::startAllowedChanged,
                            [this] { return translations->startAllowed(); });

    GetParam().change(*this);
    EXPECT_EQ(model->translationMayStart(), GetParam().mayStartWhileChanged);
    // The model's published answer is the one the translation model gets.
    EXPECT_EQ(startTranslation(), GetParam().mayStartWhileChanged);
    // Where starting was allowed, a session now runs. It is ended before the change is reverted,
    // and as the expected list is empty in that case, neither starting nor stopping may announce
    // anything.
    if (translations->isActive()) {
        awaitTask(translations->stop(false));
    }
    // A case that keeps the permission expects no entry; one that takes it away expects a single
    // false, however many steps the change took inside the model.
    const std::vector<bool> whileChanged =
        GetParam().mayStartWhileChanged ? std::vector<bool>{} : std::vector<bool>{false};
    EXPECT_EQ(mayStart.values, whileChanged);

    if (GetParam().revert) {
        GetParam().revert(*this);
        EXPECT_TRUE(model->translationMayStart());
        // The list is cumulative: the false from the change is still there and the reversal adds
        // one true.
        const std::vector<bool> afterwards =
            GetParam().mayStartWhileChanged ? std::vector<bool>{} : std::vector<bool>{false, true};
        EXPECT_EQ(mayStart.values, afterwards);
    }
    EXPECT_TRUE(mayStart.firedOnlyOnChanges());
    // Comparing whole sequences shows that the translation model neither drops nor repeats a
    // change, nor reports them in another order.
    EXPECT_EQ(allowed.values, mayStart.values);
    EXPECT_TRUE(allowed.firedOnlyOnChanges());
}

INSTANTIATE_TEST_SUITE_P(
    AppModel, AppModelTranslationStart,
    ::testing::Values(
        StartCase{"phase", [](AppModelPublishedState& test) { test.startListening(); },
                  [](AppModelPublishedState& test) { test.session().resetDictation(); }, false},
        // The permissions do not take part: changing them announces nothing.
        StartCase{"permissions", [](AppModelPublishedState& test) { test.permissions(false, false); },
                  [](AppModelPublishedState& test) { test.permissions(true, true); }, true},
        StartCase{"accountBusy",
                  [](AppModelPublishedState& test) {
                      // A sign-in holds the account busy while its request is out.
                      auto signingIn = test.model->account()->signInWithEmail(QStringLiteral("a@b.example"),
                                                                              QStringLiteral("secret"));
                      // The task is deliberately not awaited, so the account is still busy when
                      // this lambda returns and the permission is checked.
                      Q_UNUSED(signingIn);
                      // A failing ASSERT leaves only this lambda, not the test body, which carries
                      // on with its own checks.
                      ASSERT_TRUE(test.model->account()->accountBusy());
                  },
                  [](AppModelPublishedState& test) {
                      // Nothing is undone by hand here: the account stops being busy when the
                      // pending sign-in comes to its end, and this waits for it.
                      ASSERT_TRUE(test.settle([&test] { return !test.model->account()->accountBusy(); }));
                  },
                  false},
        StartCase{
            "productJourney",
            [](AppModelPublishedState& test) { AppModelTesting::placeProductJourney(*test.model, ProductJourney{}); },
            [](AppModelPublishedState& test) { AppModelTesting::placeProductJourney(*test.model, std::nullopt); },
            false},
        StartCase{"inputJourney",
                  [](AppModelPublishedState& test) { AppModelTesting::placeInputJourney(*test.model, InputJourney{}); },
                  [](AppModelPublishedState& test) { AppModelTesting::placeInputJourney(*test.model, std::nullopt); },
                  false},
        StartCase{"updateInstalling",
                  [](AppModelPublishedState& test) { test.updater->driver.installingUpdate(false, [] {}); },
                  {},
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
