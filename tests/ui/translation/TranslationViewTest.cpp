// The translation screen as a real widget: the start page of each feature and mode (symbol, tint,
// description, swap symbol, Start), the language swap and its saves, refusals that keep the
// workspace, another feature's running session, stopping, a viewed record, the options of the
// offered mode and the media pages behind the local video feature, with screenshots in both schemes.
#include "ui/translation/TranslationView.h"

#include "TranslationViewFixture.h"
#include "support/ActionButtonLook.h"
#include "support/FindWidget.h"
#include "support/PickerSegments.h"
#include "support/PixelProbe.h"
#include "support/ScriptedFilePanels.h"
#include "support/WidgetScreenshot.h"
#include "translation/MediaSessionFlow.h"
#include "translation/TranslationPreferenceStore.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/FeatureIcon.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LanguageList.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/TranslationLanguageButton.h"
#include "ui/translation/MediaSetupView.h"
#include "ui/translation/MediaWorkspace.h"
#include "ui/translation/TranscriptPane.h"
#include "ui/translation/TranslationOptionsView.h"
#include "ui/translation/TranslationSessionControls.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

// Whether a language button reads `code`'s language to a screen reader ("<title>: <language>"), as a
// button given that code reads it.
bool readsLanguage(const TranslationLanguageButton& button, const QString& code)
{
    // The expected wording comes from a throwaway button built for the same code, so the tests
    // need no table of language names.
    const QString language = TranslationLanguageButton(QString(), code).accessibleName();
    // The size check asks for some text in front of the language. A button that read the bare
    // language, without its title, would match the ending but still fail here.
    return button.accessibleName().endsWith(language) && button.accessibleName().size() > language.size();
}

using State = TranslationModel::State;
using ViewContent = TranslationView::Content;

// Every save of the account's preferences, as the languages stood then.
class RecordingPreferences final : public TranslationPreferenceStore
{
public:
    // Nothing counts as stored, so the model under test starts from the values below and this
    // class only observes saves.
    std::optional<QVariantMap> load(const QUuid&) const override { return std::nullopt; }
    TranslationPreferences::Values values(const std::optional<QUuid>&) const override
    {
        return TranslationPreferences::apply(QVariantMap());
    }
    void save(const TranslationModel& model, const QUuid&) override
    {
        // The languages are read during the call, so a save made halfway through a swap is
        // recorded with the new source and the old target, for example "de>de" on the way from
        // en>de to de>en.
        saved.append(model.source() + QLatin1Char('>') + model.target());
    }

    // One "source>target" entry for each save, in the order of the calls. It also collects saves
    // made while a test sets up, so a test clears it before the step it measures.
    QStringList saved;
};

// Owns the views a test makes, so that they can be destroyed at a chosen moment, before the model
// they were given. Its `shown` hides the fixture's function of the same name for the tests in this
// file.
class TranslationViewTest : public TranslationViewFixture
{
protected:
    // A null `on` means the fixture's model. The view gets a plain pointer, so the model must
    // outlive it. The returned reference stays valid when another view is made, because the vector
    // holds pointers and moves only those as it grows.
    TranslationView& make(TranslationFeature feature, TranslationModel* on = nullptr)
    {
        views.push_back(std::make_unique<TranslationView>(on ? on : model.get(), feature));
        TranslationView& view = *views.back();
        view.resize(820, 700);
        view.show();
        // Showing and resizing leave events in the queue. They are handled here so that a test
        // reads the view as laid out.
        QCoreApplication::processEvents();
        return view;
    }

    // The visible descendant of `root` with that name: the start page and the workspace both have
    // a language bar, and only one of them is shown.
    template <typename T = QWidget>
    static T* shown(QWidget& root, const QString& name)
    {
        // The fixture's version tests only the first match, which can be the hidden page's widget,
        // and would then return null. This one goes on until it meets a match that is visible
        // within `root`.
        for (T* found : root.findChildren<T*>(name)) {
            if (found->isVisibleTo(&root)) {
                return found;
            }
        }
        return nullptr;
    }

    // The page the view shows: the start page, the session workspace, the media setup or the media
    // workspace; none while it shows none of them.
    static std::optional<ViewContent> shownPage(TranslationView& view)
    {
        const std::pair<const char*, ViewContent> pages[] = {{"translation-start-page", ViewContent::start},
                                                             {"translation-session", ViewContent::session},
                                                             {"media-setup", ViewContent::mediaSetup},
                                                             {"media-workspace", ViewContent::mediaWorkspace}};
        for (const auto& [name, content] : pages) {
            // A page may be absent altogether or exist but be hidden, and neither counts as shown.
            // The first visible one in the table's order is the answer.
            if (QWidget* page = find(&view, QString::fromLatin1(name)); page != nullptr && page->isVisibleTo(&view)) {
                return content;
            }
        }
        return std::nullopt;
    }

    // The shown Start button of the start page.
    static ActionButton* startButton(TranslationView& view)
    {
        // The rest of the object name depends on the offered mode, so only the prefix is compared.
        // The tile and the description share that prefix, and searching by button type keeps them
        // out.
        for (auto* button : view.findChildren<ActionButton*>()) {
            if (button->objectName().startsWith(QStringLiteral("translation-mode-")) && button->isVisibleTo(&view)) {
                return button;
            }
        }
        return nullptr;
    }

    // Works only while the view shows the live feature's start page, where the mode switch is. A
    // failed assertion in here ends this helper but not the test that called it.
    void chooseConversation(TranslationView& view)
    {
        auto* picker = shown<MacSegmentedPicker>(view, QStringLiteral("translation-live-mode"));
        ASSERT_NE(picker, nullptr);
        // Segment 0 is solo and segment 1 is conversation.
        QTest::mouseClick(segmentsOf(*picker).at(1), Qt::LeftButton);
        // Start now begins a conversation.
        ASSERT_NE(startButton(view), nullptr);
        ASSERT_EQ(startButton(view)->objectName(), QStringLiteral("translation-mode-conversation"));
        // The selection's slide ends.
        clock->advance(std::chrono::milliseconds(500));
        QCoreApplication::processEvents();
    }

    // The open options popover, or null.
    static PopoverFrame* openPopover()
    {
        // The popover is a window of its own, so it is looked for among the application's
        // top-level widgets. One that is hidden but not yet deleted does not count as open.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("translation-options-popover") && top->isVisible()) {
                return qobject_cast<PopoverFrame*>(top);
            }
        }
        return nullptr;
    }

    // The order matters: the popover closes while the tile it hangs from still exists, held
    // sessions may then go on, and the views are destroyed while the model is still there. A
    // derived class with its own model has to call this before it lets that model go.
    void TearDown() override
    {
        if (PopoverFrame* popover = openPopover()) {
            popover->close();
        }
        flow->hold.release();
        saves->release();
        views.clear();
        QCoreApplication::processEvents();
    }

    // Emptied in TearDown. A test whose model is a local variable must empty it itself, before
    // that variable ends.
    std::vector<std::unique_ptr<TranslationView>> views;
};

// One start page as a user should find it: `feature` and `conversation` choose the page, the
// remaining fields after `name` are what the test expects there.
struct StartCase
{
    // Ends the screenshot's name as it stands, and names the test case once its hyphens are
    // replaced.
    const char* name;
    TranslationFeature feature;
    // Whether the test switches to the second segment before it looks at the page. It makes sense
    // only with the live feature.
    bool conversation;
    const char* symbol;
    // The tile's colour in the light and the dark scheme.
    QColor light;
    QColor dark;
    const char* description;
    // The symbol on the swap button, compared only when `languages` is true.
    const char* swap;
    // The object name of the Start button, which changes with the mode on offer.
    const char* start;
    const char* label;
    const char* labelSymbol;
    // Whether the switch between solo and conversation is there. The test compares both ways, so a
    // switch that appears where it should not fails too.
    bool liveSwitch;
    bool languages;
    // The model's mode after Start is clicked.
    TranslationMode begins;
};

class TranslationViewStartPage : public TranslationViewTest, public testing::WithParamInterface<StartCase>
{
};

// Everything about the page is read first and Start is clicked last, because the click leaves the
// start page.
TEST_P(TranslationViewStartPage, PresentsTheOfferedMode)
{
    const StartCase& c = GetParam();
    TranslationView& view = make(c.feature);
    if (c.conversation) {
        chooseConversation(view);
    }
    EXPECT_EQ(shownPage(view), ViewContent::start);
    EXPECT_EQ(shown(view, QStringLiteral("translation-live-mode")) != nullptr, c.liveSwitch);
    EXPECT_EQ(shown(view, QStringLiteral("translation-language-bar")) != nullptr, c.languages);

    auto* tile = shown<FeatureIcon>(view, QStringLiteral("translation-mode-tile"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->symbol(), QString::fromLatin1(c.symbol));
    EXPECT_EQ(tile->size(), QSize(64, 64));
    auto* description = shown<KitLabel>(view, QStringLiteral("translation-mode-description"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text(), QString::fromLatin1(c.description));
    if (c.languages) {
        auto* swap = shown<ActionButton>(view, QStringLiteral("translation-swap"));
        ASSERT_NE(swap, nullptr);
        EXPECT_TRUE(drawnAs(*swap, ActionButtonLook::plainSymbol(QString::fromLatin1(c.swap))));
        EXPECT_EQ(swap->accessibleName(), QStringLiteral("Swap languages"));
    }
    ActionButton* start = startButton(view);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->objectName(), QString::fromLatin1(c.start));
    EXPECT_EQ(start->text(), QString::fromLatin1(c.label));
    EXPECT_TRUE(drawnAs(*start, ActionButtonLook::prominent(QString::fromLatin1(c.labelSymbol))));
    // Lower bounds, so a longer label may widen the button without failing the test.
    EXPECT_GE(start->width(), 180);
    EXPECT_GE(start->height(), 32);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(shown(view, QStringLiteral("translation-return")), nullptr);
    EXPECT_LE(shown(view, QStringLiteral("translation-start-column"))->width(), TranslationView::startMaximumWidth);

    // The tile's colour, left of its symbol.
    const LightAndDark shots =
        screenshotsInLightAndDark(view, *source, QStringLiteral("translation-start-") + QString::fromLatin1(c.name),
                                  [](bool dark) { return pageBackground(dark); });
    // The tile is 64 by 64, so (6, 32) lies 6 pixels in from its left edge at half height, inside
    // the fill and away from the rounded or empty corners. The point is mapped to the view because
    // the screenshots show the whole view.
    const QPoint probe = tile->mapTo(&view, QPoint(6, 32));
    EXPECT_TRUE(pixelNear(shots.light, probe.x(), probe.y(), c.light));
    EXPECT_TRUE(pixelNear(shots.dark, probe.x(), probe.y(), c.dark));

    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(model->mode(), c.begins);
    EXPECT_TRUE(model->workspacePresented());
    // Only leaving the start page is checked here, since the next page differs: the live modes go
    // to the session workspace, while local video goes to the media workspace.
    EXPECT_NE(shownPage(view), ViewContent::start);
}

// The first two rows share a feature and differ in the switch. The local video row has neither the
// switch nor languages, so its swap symbol is never compared.
INSTANTIATE_TEST_SUITE_P(
    Modes, TranslationViewStartPage,
    testing::Values(StartCase{"solo", TranslationFeature::live, false, "mic.fill", QColor(0xFF, 0x3B, 0x30),
                              QColor(0xFF, 0x45, 0x3A), "Follow talks and classes in your language.", "arrow.right",
                              "translation-mode-microphone", "Start translation", "play.fill", true, true,
                              TranslationMode::microphone},
                    StartCase{"conversation", TranslationFeature::live, true, "bubble.left.and.bubble.right.fill",
                              QColor(52, 199, 89), QColor(52, 199, 89), "Two languages, one easy conversation.",
                              "arrow.left.arrow.right", "translation-mode-conversation", "Start translation",
                              "play.fill", true, true, TranslationMode::conversation},
                    StartCase{"cross-app", TranslationFeature::crossApp, false, "play.tv.fill",
                              QColor(0x00, 0x7A, 0xFF), QColor(0x0A, 0x84, 0xFF),
                              "Live subtitles for videos, games & apps.", "arrow.right", "translation-mode-systemAudio",
                              "Start translation", "play.fill", false, true, TranslationMode::systemAudio},
                    StartCase{"local-video", TranslationFeature::localVideo, false, "film.fill", QColor(255, 149, 0),
                              QColor(255, 149, 0), "Choose a video or audio file", "", "translation-mode-media",
                              "Choose file", "folder", false, false, TranslationMode::media}),
    [](const testing::TestParamInfo<StartCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in the name of a case, so
        // "cross-app" becomes "cross_app".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The page goes to conversation first, so that choosing solo is a real change and not the state it
// opened in.
TEST_F(TranslationViewTest, TheSwitchBackToSoloShowsTheMicrophoneAndTheOneWayArrow)
{
    TranslationView& view = make(TranslationFeature::live);
    chooseConversation(view);
    auto* picker = shown<MacSegmentedPicker>(view, QStringLiteral("translation-live-mode"));
    EXPECT_LE(picker->width(), TranslationView::switchMaximumWidth);
    EXPECT_EQ(segmentsOf(*picker).at(0)->text(), QStringLiteral("Solo Mode"));
    EXPECT_EQ(segmentsOf(*picker).at(1)->text(), QStringLiteral("Conversation Mode"));
    QTest::mouseClick(segmentsOf(*picker).at(0), Qt::LeftButton);
    // The clock is not moved after the click, so symbol, arrow and Start button have to change at
    // once, without waiting for the switch's animation.
    EXPECT_EQ(shown<FeatureIcon>(view, QStringLiteral("translation-mode-tile"))->symbol(), QStringLiteral("mic.fill"));
    EXPECT_TRUE(drawnAs(*shown<ActionButton>(view, QStringLiteral("translation-swap")),
                        ActionButtonLook::plainSymbol(QStringLiteral("arrow.right"))));
    EXPECT_NE(shown(view, QStringLiteral("translation-mode-microphone")), nullptr);
}

// The languages before the swap and the saves expected from it.
struct SwapCase
{
    const char* from;
    const char* to;
    // The expected entries in order, written as "source>target".
    QStringList saved;
};

class TranslationViewSwap : public TranslationViewTest, public testing::WithParamInterface<SwapCase>
{
};

TEST_P(TranslationViewSwap, SetsSourceThenTargetAndSavesAfterEach)
{
    // The fixture's model has no preference store, so this test builds its own model around a
    // recording one.
    auto preferences = std::make_shared<RecordingPreferences>();
    TranslationModel saving(TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = {},
        .preferences = preferences,
        .history = history,
        .historyFolder = dataHome(),
        .liveFlow = flow,
        .mediaFlow = flow,
        .filePanels = {},
    });
    saving.configure(user);
    saving.setSource(QString::fromLatin1(GetParam().from));
    saving.setTarget(QString::fromLatin1(GetParam().to));
    // Signing in and choosing the languages may already have saved. Clearing the list leaves only
    // what the swap itself causes.
    preferences->saved.clear();
    TranslationView& view = make(TranslationFeature::live, &saving);
    auto* source = shown<TranslationLanguageButton>(view, QStringLiteral("translation-source"));
    auto* target = shown<TranslationLanguageButton>(view, QStringLiteral("translation-target"));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);

    QTest::mouseClick(shown(view, QStringLiteral("translation-swap")), Qt::LeftButton);

    EXPECT_EQ(saving.source(), QString::fromLatin1(GetParam().to));
    EXPECT_EQ(saving.target(), QString::fromLatin1(GetParam().from));
    // From en>de the source is set first, which saves "de>de", and then the target, which saves
    // "de>en". Setting them the other way round would give "en>en" first and fail.
    EXPECT_EQ(preferences->saved, GetParam().saved);
    EXPECT_TRUE(readsLanguage(*source, saving.source())) << source->accessibleName().toStdString();
    EXPECT_TRUE(readsLanguage(*target, saving.target())) << target->accessibleName().toStdString();
    // `saving` ends with this body, before TearDown runs, so the view that points to it has to go
    // now.
    views.clear();
}

// With equal languages the swap changes nothing, yet two saves are still expected: setting a
// language to the value it already has is not skipped.
INSTANTIATE_TEST_SUITE_P(Languages, TranslationViewSwap,
                         testing::Values(SwapCase{"en", "de", {"de>de", "de>en"}},
                                         SwapCase{"en", "en", {"en>en", "en>en"}}),
                         [](const testing::TestParamInfo<SwapCase>& info) {
                             return std::string(info.param.from) + "_" + info.param.to;
                         });

TEST_F(TranslationViewTest, ALanguageChosenInTheBarIsTheModels)
{
    TranslationView& view = make(TranslationFeature::crossApp);
    auto* target = shown<TranslationLanguageButton>(view, QStringLiteral("translation-target"));
    ASSERT_NE(target, nullptr);
    // The button's signal is sent directly, which stands for a choice in its language list without
    // opening that list.
    emit target->selectionChanged(QStringLiteral("ja"));
    EXPECT_EQ(model->target(), QStringLiteral("ja"));
    // The choice must also come back to the button, so that what it reads agrees with the model.
    EXPECT_TRUE(readsLanguage(*target, QStringLiteral("ja"))) << target->accessibleName().toStdString();
}

// A reason for refusing to start, and the message it leaves in the workspace.
struct RefusalCase
{
    const char* name;
    // False takes the account away. True keeps it and makes both languages the same, so each case
    // has exactly one reason to be refused.
    bool signedIn;
    const char* message;
};

class TranslationViewRefusal : public TranslationViewTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(TranslationViewRefusal, KeepsTheWorkspaceWithTheMessageAndTheLanguagesOpen)
{
    if (!GetParam().signedIn) {
        // Undoes the sign-in made by the fixture's constructor.
        model->configure(std::nullopt);
    } else {
        model->setSource(QStringLiteral("en"));
        model->setTarget(QStringLiteral("en"));
    }
    TranslationView& view = make(TranslationFeature::live);
    QTest::mouseClick(startButton(view), Qt::LeftButton);

    // The refused start still opens the workspace, because that is where the user reads why and
    // can put it right.
    EXPECT_EQ(shownPage(view), ViewContent::session);
    auto* message = shown<KitLabel>(view, QStringLiteral("translation-message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QString::fromLatin1(GetParam().message));
    // As plain text, a message containing markup characters would be shown literally. It can also
    // be selected with the mouse, for copying.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
    auto* languages = shown(view, QStringLiteral("translation-language-bar"));
    ASSERT_NE(languages, nullptr);
    EXPECT_TRUE(languages->isEnabled());
    EXPECT_NE(shown(view, QStringLiteral("translation-start")), nullptr) << "the controls offer Start again";
    // The refusal comes before the flow is asked for anything.
    EXPECT_TRUE(flow->runs.isEmpty());
    // Both cases would write a screenshot under the same name, so only one of them takes it.
    if (GetParam().signedIn) {
        screenshotsInLightAndDark(view, *source, QStringLiteral("translation-refused"),
                                  [](bool dark) { return pageBackground(dark); });
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, TranslationViewRefusal,
                         testing::Values(RefusalCase{"SignedOut", false, "Sign in to start translating."},
                                         RefusalCase{"EqualLanguages", true, "Choose two different languages."}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(TranslationViewTest, RunningSessionShowsTranscriptAndControlsAndLocksTheLanguages)
{
    TranslationView& view = make(TranslationFeature::live);
    // The session is started on the model, not through the view's button, so the view has to
    // follow the model to the workspace by itself.
    run(TranslationMode::microphone);
    EXPECT_EQ(shownPage(view), ViewContent::session);
    EXPECT_EQ(shown<KitLabel>(view, QStringLiteral("translation-title"))->text(), title(TranslationMode::microphone));
    EXPECT_FALSE(shown(view, QStringLiteral("translation-language-bar"))->isEnabled());
    EXPECT_NE(view.findChild<TranscriptPane*>(), nullptr);
    // The lookup by type also finds hidden widgets, so visibility is checked separately.
    EXPECT_TRUE(view.findChild<TranscriptPane*>()->isVisibleTo(&view));
    EXPECT_NE(shown<TranslationSessionControls>(view, QStringLiteral("translation-session-controls")), nullptr);
    EXPECT_NE(shown(view, QStringLiteral("translation-stop")), nullptr);
    EXPECT_NE(shown(view, QStringLiteral("translation-workspace-settings")), nullptr);
    // Back stays usable while a session runs. It is locked only during the stop, which a later
    // test covers.
    EXPECT_TRUE(shown(view, QStringLiteral("translation-back"))->isEnabled());
    screenshotsInLightAndDark(view, *source, QStringLiteral("translation-running"),
                              [](bool dark) { return pageBackground(dark); });
}

TEST_F(TranslationViewTest, AnotherFeaturesPageDuringALiveSessionOffersTheWayBack)
{
    // Two views share one model here. This one belongs to the running session and must still show
    // it at the end.
    TranslationView& live = make(TranslationFeature::live);
    run(TranslationMode::microphone);
    TranslationView& crossApp = make(TranslationFeature::crossApp);
    EXPECT_EQ(shownPage(crossApp), ViewContent::start);
    // The model has a single session, so the other feature can neither start one nor change the
    // languages the running one uses.
    EXPECT_FALSE(startButton(crossApp)->isEnabled());
    EXPECT_FALSE(shown(crossApp, QStringLiteral("translation-language-bar"))->isEnabled());
    auto* back = shown<ActionButton>(crossApp, QStringLiteral("translation-return"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("Return to translation"));
    EXPECT_TRUE(drawnAs(*back, ActionButtonLook::accentLabelled(QStringLiteral("arrow.turn.up.left"))));
    screenshotsInLightAndDark(crossApp, *source, QStringLiteral("translation-start-return"),
                              [](bool dark) { return pageBackground(dark); });

    // The button does not turn the cross-app view into the workspace. It sends a request through
    // the presentation object, which the spy counts.
    QSignalSpy requested(model->presentation(), &TranslationPresentation::workspaceRequested);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_TRUE(model->workspacePresented());
    EXPECT_EQ(shownPage(live), ViewContent::session);
    // Going back only changes what is shown, and the session runs on.
    EXPECT_EQ(model->state(), State::running);
}

TEST_F(TranslationViewTest, BackWaitsOutAStopAndTheStoppedSessionLeavesTheStartPage)
{
    TranslationView& view = make(TranslationFeature::live);
    run(TranslationMode::microphone);
    // The stop can be held because the session has heard a sentence and so has a record to save.
    // That save waits until `finishStopping` releases it.
    holdInStopping();
    auto* back = shown(view, QStringLiteral("translation-back"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isEnabled());
    finishStopping();
    // No click led here: the view returns to the start page by itself once the stop is through.
    EXPECT_EQ(shownPage(view), ViewContent::start);
    EXPECT_TRUE(startButton(view)->isEnabled());
    EXPECT_EQ(shown(view, QStringLiteral("translation-return")), nullptr);
}

TEST_F(TranslationViewTest, BackClosesTheWorkspace)
{
    TranslationView& view = make(TranslationFeature::crossApp);
    run(TranslationMode::systemAudio);
    QTest::mouseClick(shown(view, QStringLiteral("translation-back")), Qt::LeftButton);
    // Back has to end the running session first, so the start page is waited for and not expected
    // right after the click.
    ASSERT_TRUE(serveUntil([&] { return shownPage(view) == ViewContent::start; }));
    EXPECT_FALSE(model->workspacePresented());
    // The session is over, not left running behind the start page.
    EXPECT_FALSE(model->isActive());
}

TEST_F(TranslationViewTest, AViewedRecordIsReadOnly)
{
    run(TranslationMode::conversation);
    model->stop(false);
    // Waits for the record as well as for idle, because `first()` below must not be called on an
    // empty list.
    ASSERT_TRUE(serveUntil([this] { return model->state() == State::idle && !model->records().isEmpty(); }));
    TranslationRecord record = model->records().first();
    // The copy gets a title with markup in it, which the workspace has to show literally, tags
    // included.
    record.title = QStringLiteral("Team sync <b>notes</b>");
    model->openRecord(record);
    // The view is made after the record is opened, so it must take its first page from the model's
    // state without any change to react to.
    TranslationView& view = make(TranslationFeature::live);
    ASSERT_EQ(shownPage(view), ViewContent::session);
    auto* title = shown<KitLabel>(view, QStringLiteral("translation-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), record.title);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // The language bar, the settings and the session controls would all act on a live session, so
    // a record is shown without them. Back remains as the way out.
    EXPECT_EQ(shown(view, QStringLiteral("translation-language-bar")), nullptr);
    EXPECT_EQ(shown(view, QStringLiteral("translation-workspace-settings")), nullptr);
    EXPECT_EQ(shown(view, QStringLiteral("translation-session-controls")), nullptr);
    EXPECT_NE(shown(view, QStringLiteral("translation-back")), nullptr);
    screenshotsInLightAndDark(view, *source, QStringLiteral("translation-viewed-record"),
                              [](bool dark) { return pageBackground(dark); });
}

TEST_F(TranslationViewTest, AViewedMediaRecordShowsInTheSessionWorkspace)
{
    // The record is filled in by hand, so no media session has to run and no file has to exist.
    TranslationRecord record;
    record.id = QUuid::createUuid();
    record.title = QStringLiteral("Lecture");
    record.mode = TranslationMode::media;
    record.source = QStringLiteral("en");
    record.target = QStringLiteral("de");
    model->openRecord(record);
    ASSERT_TRUE(model->workspacePresented());
    TranslationView& view = make(TranslationFeature::localVideo);
    EXPECT_EQ(shownPage(view), ViewContent::session);
    EXPECT_EQ(shown<KitLabel>(view, QStringLiteral("translation-title"))->text(), QStringLiteral("Lecture"));
    // The search ignores visibility, so this asks for more than hidden pages: the media pages must
    // not have been created at all.
    EXPECT_EQ(view.findChild<MediaSetupView*>(), nullptr);
    EXPECT_EQ(view.findChild<MediaWorkspace*>(), nullptr);
}

struct TranslationViewTestOptionsCase
{
    const char* name;
    bool running;
    // Whether conversation is chosen on the start page, before a session starts.
    bool conversation;
    // The title of the options shown: those of the mode the page shows.
    const char* title;
};

class TranslationViewOptions : public TranslationViewTest,
                               public testing::WithParamInterface<TranslationViewTestOptionsCase>
{
};

TEST_P(TranslationViewOptions, OpenForTheShownMode)
{
    TranslationView& view = make(TranslationFeature::live);
    if (GetParam().conversation) {
        chooseConversation(view);
    }
    if (GetParam().running) {
        // The session begins on the model after the page's own choice was made, so the two can
        // disagree.
        run(TranslationMode::microphone);
    }
    // The start page and the workspace each have their own settings tile under a different name.
    const QString tile = GetParam().running ? QStringLiteral("translation-workspace-settings")
                                            : QStringLiteral("translation-page-settings");
    auto* settings = shown<FeatureControl>(view, tile);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->symbol(), QStringLiteral("gear"));
    QTest::mouseClick(settings, Qt::LeftButton);
    // The popover hangs from the tile while it is open, and goes once closed.
    const auto popoverOf = [settings] {
        // The popover is looked up afresh at each call, as a descendant of the tile, so the result
        // turns null once it is gone.
        return find<PopoverFrame>(settings, QStringLiteral("translation-options-popover"));
    };
    ASSERT_NE(popoverOf(), nullptr);
    PopoverFrame* popover = openPopover();
    // The search among the windows and the search below the tile must meet in the same popover.
    ASSERT_EQ(popover, popoverOf());
    auto* options = popover->findChild<TranslationOptionsView*>();
    ASSERT_NE(options, nullptr);
    auto* title = find<KitLabel>(options, QStringLiteral("translation-options-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QString::fromUtf8(GetParam().title));
    popover->close();
    // Closing does not remove the popover at once, so its disappearance is waited for. `popover`
    // must not be used after this.
    ASSERT_TRUE(serveUntil([&] { return popoverOf() == nullptr; }));
    // Closed, the tile opens the options again.
    QTest::mouseClick(settings, Qt::LeftButton);
    ASSERT_NE(popoverOf(), nullptr);
    EXPECT_EQ(openPopover(), popoverOf());
}

// The running case sets both flags on purpose: the page was left on conversation while a
// microphone session runs, and the options must be those of the session.
INSTANTIATE_TEST_SUITE_P(
    Modes, TranslationViewOptions,
    testing::Values(TranslationViewTestOptionsCase{"StartPageConversation", false, true, "Conversation"},
                    TranslationViewTestOptionsCase{"RunningMicrophone", true, true, "Live interpretation"}),
    [](const testing::TestParamInfo<TranslationViewTestOptionsCase>& info) { return info.param.name; });

TEST_F(TranslationViewTest, LocalVideoShowsTheWorkspaceWhileAskingAndTheSetupOnceAFileIsChosen)
{
    TranslationView& view = make(TranslationFeature::localVideo);
    QTest::mouseClick(startButton(view), Qt::LeftButton);
    // The scripted flow only counts the request for a file and chooses none, so the view stays in
    // the asking state until the test supplies one.
    EXPECT_EQ(flow->fileRequests, 1);
    EXPECT_EQ(shownPage(view), ViewContent::mediaWorkspace);
    // Takes the place of the answer from the file panel.
    openFile();
    EXPECT_EQ(shownPage(view), ViewContent::mediaSetup);
    auto* setup = shown<MediaSetupView>(view, QStringLiteral("media-setup"));
    ASSERT_NE(setup, nullptr);
    // Only the file's name is shown, without the folder it lies in.
    EXPECT_EQ(shown<QLabel>(*setup, QStringLiteral("media-setup-file-name"))->text(), QStringLiteral("talk.mp4"));
    QTest::mouseClick(shown(*setup, QStringLiteral("media-setup-start")), Qt::LeftButton);
    // The session starts through the flow and not within the click, so the change of page is
    // waited for.
    ASSERT_TRUE(serveUntil([&] { return shownPage(view) == ViewContent::mediaWorkspace; }));
    EXPECT_NE(shown<MediaWorkspace>(view, QStringLiteral("media-workspace")), nullptr);
}

// The local video page over the real media flow and a file panel the test answers.
class TranslationViewFilePanel : public TranslationViewTest
{
protected:
    // The flow, the model and the test share this one object, so an answer given by the test
    // reaches the request that waits for it. It must stay declared before `media`, whose
    // initializer uses it.
    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    // The media flow has nothing to read media details or make a stream with, so these tests go as
    // far as the setup page and start no session.
    std::shared_ptr<TranslationModel> media = std::make_shared<TranslationModel>(TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = {},
        .preferences = {},
        .history = {},
        .historyFolder = dataHome(),
        .liveFlow = flow,
        .mediaFlow = std::make_shared<MediaSessionFlow>(
            MediaSessionFlow::Dependencies{.clock = clock, .panels = panels, .readMediaInfo = {}, .makeStream = {}}),
        .filePanels = panels,
    });

    // The views point to `media`, so the base class destroys them first. Left to the destructors,
    // `media` would go before the views, as a member of the more derived class.
    void TearDown() override
    {
        TranslationViewTest::TearDown();
        media.reset();
    }
};

TEST_F(TranslationViewFilePanel, CancellingThePanelWithoutAFileReturnsToTheStartPage)
{
    // The fixture signs in only its own model. Without an account this one would refuse the start
    // and never ask for a file.
    media->configure(user);
    TranslationView& view = make(TranslationFeature::localVideo, media.get());
    QTest::mouseClick(startButton(view), Qt::LeftButton);
    ASSERT_TRUE(panels->isWaiting());
    ASSERT_TRUE(panels->shown.last().open.has_value());
    EXPECT_EQ(panels->shown.last().open->nameFilters, MediaSessionFlow::openRequest().nameFilters);
    // No value stands for a cancelled panel. The page is checked without waiting, so the
    // cancellation has to take effect within this call.
    panels->choose(std::nullopt);
    EXPECT_EQ(shownPage(view), ViewContent::start);
    EXPECT_FALSE(media->workspacePresented());
    EXPECT_FALSE(media->fileURL().has_value());
}

TEST_F(TranslationViewFilePanel, BackFromTheSetupForgetsTheFileAndTheNextStartAsksAgain)
{
    media->configure(user);
    const QString path = files.filePath(QStringLiteral("lecture.mkv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The file name is not given to the view. It arrives only as the panel's answer after Start is
    // clicked.
    TranslationView& view = make(TranslationFeature::localVideo, media.get());
    QTest::mouseClick(startButton(view), Qt::LeftButton);
    panels->choose(QUrl::fromLocalFile(path));
    ASSERT_EQ(shownPage(view), ViewContent::mediaSetup);

    QTest::mouseClick(shown(view, QStringLiteral("media-setup-back")), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([&] { return shownPage(view) == ViewContent::start; }));
    // The file must be forgotten along with the closed workspace, or the next start could go on
    // with the old one and not ask.
    EXPECT_FALSE(media->fileURL().has_value());
    EXPECT_FALSE(media->workspacePresented());

    QTest::mouseClick(startButton(view), Qt::LeftButton);
    EXPECT_TRUE(panels->isWaiting());
    // `shown` keeps every request: one from the first start and one from this one.
    EXPECT_EQ(panels->shown.size(), 2);
    // Answers the second request, so that no panel is left waiting when the test ends.
    panels->choose(std::nullopt);
}

} // namespace
