/*
 * Checks the bar that controls a translation session: its status text and dot, the start or stop
 * button, the running time, and the tiles for layout, overlay and settings. The tests bring the
 * model into a state through the fixture's scripted flow, build the bar on it and read the widgets
 * by object name. Time comes from a clock the tests advance by hand, and serveUntil handles events
 * until the expected change arrives. Some tests build the bar first and then change the model,
 * which checks that it follows along.
 */
#include "ui/translation/TranslationSessionControls.h"

#include "TranslationViewFixture.h"
#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ElapsedTime.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/translation/TranslationOptionsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using State = TranslationModel::State;
using namespace std::chrono_literals;

// Owns the bar under test and the means to bring the model into a chosen state. The bar is
// destroyed before the inherited model it points to.
class TranslationSessionControlsTest : public TranslationViewFixture
{
protected:
    // The new bar is built before the old one is released, so for a moment both are attached to
    // the model. Pointers to widgets of the old bar are invalid afterwards.
    TranslationSessionControls& make()
    {
        controls = std::make_unique<TranslationSessionControls>(model.get());
        controls->resize(640, controls->sizeHint().height());
        controls->show();
        return *controls;
    }

    // Takes the full object name. Null stands for a piece that is not showing, which is how the
    // tests tell the start button from the stop button.
    template <typename T = QWidget>
    T* part(const char* name)
    {
        return shown<T>(*controls, QString::fromLatin1(name));
    }

    // Brings the model into `state` the way a session gets there.
    void reach(State state)
    {
        // Expects an idle model. ASSERT_TRUE may only be used in functions returning void, which
        // is why the state is not handed back.
        switch (state) {
        case State::idle:
            return;
        case State::preparing:
            // The outcome must be set before begin(), since the flow acts on it when the session
            // starts. A hanging start holds the model in preparing.
            flow->outcome = ScriptedTranslationFlow::Outcome::hangs;
            model->begin(TranslationMode::microphone);
            ASSERT_TRUE(serveUntil([this] { return model->state() == State::preparing; }));
            return;
        case State::running:
            run(TranslationMode::microphone);
            return;
        case State::paused:
            run(TranslationMode::microphone);
            pause();
            return;
        case State::stopping:
            run(TranslationMode::microphone);
            // Leaves the session held, so whoever asks for this state must call finishStopping()
            // afterwards.
            holdInStopping();
            return;
        case State::failed:
            // Nothing here sets the outcome back, so later sessions in the same test would fail
            // too.
            flow->outcome = ScriptedTranslationFlow::Outcome::fails;
            flow->error = std::make_exception_ptr(std::runtime_error("lost"));
            model->begin(TranslationMode::microphone);
            ASSERT_TRUE(serveUntil([this] { return model->state() == State::failed; }));
            return;
        }
    }

    // The colour at the dot's centre, on a screenshot of the controls.
    QColor dotColour(const QString& name)
    {
        const QWidget* dot = part("translation-status-dot");
        // Samples away from the dot's rim, where smoothing mixes its colour with the background.
        // mapTo() turns the point into the bar's coordinates, which the screenshot uses.
        const QPoint centre = dot->mapTo(controls.get(), QPoint(3, 3));
        return takeScreenshot(*controls, name, pageBackground(false)).pixelColor(centre);
    }

    std::unique_ptr<TranslationSessionControls> controls;
};

// One row of the state test: the state to reach and what the bar must show in it.
struct StateCase
{
    const char* name;
    State state;
    const char* status;
    // True where the main button must be stop, false where it must be start; the other one must be
    // missing.
    bool stop;
    bool mainEnabled;
    bool spinner;
};

// WithParamInterface adds just the parameter, as the fixture is already a gtest test class.
class ControlsInState : public TranslationSessionControlsTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(ControlsInState, ShowTheStatusTheDotAndTheMainButtonOfTheState)
{
    const StateCase& c = GetParam();
    // The state comes first, so this covers a bar built in the middle of a session.
    reach(c.state);
    make();
    EXPECT_EQ(part<KitLabel>("translation-status-text")->text(), QString::fromUtf8(c.status));
    auto* main = part<QAbstractButton>(c.stop ? "translation-stop" : "translation-start");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(part(c.stop ? "translation-start" : "translation-stop"), nullptr);
    EXPECT_EQ(main->isEnabled(), c.mainEnabled);
    EXPECT_EQ(main->accessibleName(), c.stop ? QStringLiteral("Stop") : QStringLiteral("Start translation"));
    EXPECT_EQ(main->toolTip(), main->accessibleName());
    const auto* spinner = controls->findChild<ActivitySpinner*>();
    // A spinner that does not exist and one that is hidden both count as none. isVisibleTo()
    // judges visibility relative to the bar, independent of whether the bar itself is on screen.
    EXPECT_EQ(spinner && spinner->isVisibleTo(controls.get()), c.spinner);

    const QColor dot = dotColour(QStringLiteral("session-dot-") + QString::fromLatin1(c.name));
    const QColor red = Palette::destructive(Appearance::light);
    // The grey is blended over the page background first, because the screenshot holds the mixed
    // colour and not the palette entry.
    const QColor grey = over(Palette::secondary(Appearance::light), pageBackground(false));
    if (c.state == State::running) {
        // Adds up the differences of the three channels and allows 12 in total: 4 off in each
        // channel passes, 5 off in each makes 15 and fails.
        EXPECT_LE(std::abs(dot.red() - red.red()) + std::abs(dot.green() - red.green()) +
                      std::abs(dot.blue() - red.blue()),
                  12)
            << dot.name().toStdString();
    } else {
        EXPECT_LE(std::abs(dot.red() - grey.red()) + std::abs(dot.green() - grey.green()) +
                      std::abs(dot.blue() - grey.blue()),
                  12)
            << dot.name().toStdString();
    }
    // Releases the stop that reach() left held, so the session can end before the fixture is torn
    // down.
    if (c.state == State::stopping) {
        finishStopping();
    }
}

// Paused reads like idle, with "Ready" and a start button. Preparing can already be stopped, while
// stopping is the one state with a locked button and a spinner.
INSTANTIATE_TEST_SUITE_P(TranslationSessionControls, ControlsInState,
                         ::testing::Values(StateCase{"Idle", State::idle, "Ready", false, true, false},
                                           StateCase{"Preparing", State::preparing, "Connecting…", true, true, false},
                                           StateCase{"Running", State::running, "Translating", true, true, false},
                                           StateCase{"Paused", State::paused, "Ready", false, true, false},
                                           StateCase{"Stopping", State::stopping, "Finishing…", true, false, true},
                                           StateCase{"Failed", State::failed, "Interrupted", false, true, false}),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(TranslationSessionControlsTest, TheTimeReadsZeroAfterAStartAndAdvancesEverySecondOfRunning)
{
    make();
    auto* time = part<KitLabel>("translation-time");
    QTest::mouseClick(part<QAbstractButton>("translation-start"), Qt::LeftButton);
    EXPECT_EQ(time->text(), QStringLiteral("0:00"));
    ASSERT_TRUE(serveUntil([this] { return model->state() == State::running; }));
    // Reaching running does not move the clock, so the time spent connecting must not count.
    EXPECT_EQ(time->text(), QStringLiteral("0:00"));
    clock->advance(1s);
    ASSERT_TRUE(serveUntil([&] { return time->text() == QStringLiteral("0:01"); }));
    // The steps add up: 1 s and 64 s make 65 s, shown as 1:05. Each text is polled for, because
    // the label changes once events are served.
    clock->advance(64s);
    ASSERT_TRUE(serveUntil([&] { return time->text() == QStringLiteral("1:05"); })) << time->text().toStdString();
}

struct TranslationSessionControlsTestTimeCase
{
    double seconds;
    const char* text;
};

// Tests a plain function, so no model or widget fixture is needed.
class TimeText : public ::testing::TestWithParam<TranslationSessionControlsTestTimeCase>
{
};

TEST_P(TimeText, ReadsMinutesAndTwoDigitSeconds)
{
    EXPECT_EQ(ElapsedTime::text(GetParam().seconds), QString::fromLatin1(GetParam().text));
}

// The rows fix the rules of the format. Fractions are cut off, so 7.9 gives 0:07. Minutes run past
// the hour, so 3725 = 62 × 60 + 5 gives 62:05. Negative times read 0:00.
INSTANTIATE_TEST_SUITE_P(TranslationSessionControls, TimeText,
                         ::testing::Values(TranslationSessionControlsTestTimeCase{0, "0:00"},
                                           TranslationSessionControlsTestTimeCase{7.9, "0:07"},
                                           TranslationSessionControlsTestTimeCase{65, "1:05"},
                                           TranslationSessionControlsTestTimeCase{765, "12:45"},
                                           TranslationSessionControlsTestTimeCase{3725, "62:05"},
                                           TranslationSessionControlsTestTimeCase{-3, "0:00"}));

TEST_F(TranslationSessionControlsTest, StartAndStopDriveTheSession)
{
    make();
    QTest::mouseClick(part<QAbstractButton>("translation-start"), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return model->state() == State::running; }));
    EXPECT_EQ(flow->runs.size(), 1);
    auto* stop = part<QAbstractButton>("translation-stop");
    ASSERT_NE(stop, nullptr);
    // The size matters for the next click: in a 58 by 58 square the centre is (29, 29), and (1, 1)
    // lies about 40 pixels from it, beyond a radius of 29. A click without a position hits the
    // centre.
    EXPECT_EQ(stop->size(), QSize(58, 58));
    // The stop button takes clicks on its circle only.
    QTest::mouseClick(stop, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(model->state(), State::running);
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return model->state() == State::idle; }));
    EXPECT_NE(part("translation-start"), nullptr);
}

TEST_F(TranslationSessionControlsTest, TheLayoutTileStoresTheOtherLayoutForTheCurrentMode)
{
    model->begin(TranslationMode::conversation);
    ASSERT_TRUE(serveUntil([this] { return model->state() == State::running; }));
    make();
    // The tile is named after the layout a click would switch to, so it reads "Text mode" while
    // subtitles are on and "Subtitle mode" once text is chosen.
    auto* tile = part<FeatureControl>("translation-layout");
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Text mode"));
    EXPECT_EQ(tile->toolTip(), QStringLiteral("Text mode"));
    EXPECT_EQ(tile->symbol(), QStringLiteral("captions.bubble"));
    EXPECT_FALSE(tile->isChecked());

    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::conversation).layout,
              TranslationDisplaySettings::Layout::text);
    // The microphone settings must stay at their defaults, which shows that the layout is stored
    // per mode.
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::microphone), TranslationDisplaySettings{});
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Subtitle mode"));
    EXPECT_EQ(tile->symbol(), QStringLiteral("doc.text"));
    EXPECT_TRUE(tile->isChecked());

    QTest::mouseClick(tile, Qt::LeftButton);
    // Comparing the whole struct with the defaults proves that two clicks restore the layout and
    // leave the other settings untouched.
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::conversation), TranslationDisplaySettings{});
    EXPECT_EQ(tile->symbol(), QStringLiteral("captions.bubble"));
}

TEST_F(TranslationSessionControlsTest, TheOverlayTileIsSelectedExactlyWhileTheSubtitlesShow)
{
    make();
    auto* tile = part<FeatureControl>("translation-overlay");
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Floating subtitles"));
    EXPECT_EQ(tile->symbol(), QStringLiteral("pip.enter"));
    EXPECT_FALSE(tile->isChecked());
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_TRUE(model->presentation()->overlayVisible());
    EXPECT_EQ(tile->symbol(), QStringLiteral("pip.exit"));
    EXPECT_TRUE(tile->isChecked());
    // Toggles the overlay without the tile, so the symbol and the checked state have to follow the
    // presentation and not the click.
    model->presentation()->toggleOverlay();
    EXPECT_EQ(tile->symbol(), QStringLiteral("pip.enter"));
    EXPECT_FALSE(tile->isChecked());
}

TEST_F(TranslationSessionControlsTest, TheSettingsTileOpensTheModesOptionsAboveItNearTheScreensBottom)
{
    model->begin(TranslationMode::conversation);
    make();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    controls->resize(480, controls->height());
    // Leaves 4 pixels or so below the bar, far too little for options 540 pixels high, so the
    // popover has to open upwards. The events are then handled so that the move takes effect
    // before the click.
    controls->move(screen.left() + 40, screen.bottom() - controls->height() - 4);
    QCoreApplication::processEvents();
    auto* tile = part<FeatureControl>("translation-settings");
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Settings"));
    EXPECT_EQ(tile->symbol(), QStringLiteral("gear"));
    QTest::mouseClick(tile, Qt::LeftButton);

    // The popover hangs from the tile while it is open, and goes once closed.
    const auto popoverOf = [tile] { return find<PopoverFrame>(tile, QStringLiteral("translation-options-popover")); };
    PopoverFrame* popover = popoverOf();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isVisible());
    auto* options = popover->findChild<TranslationOptionsView*>();
    ASSERT_NE(options, nullptr);
    auto* title = find<KitLabel>(options, QStringLiteral("translation-options-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Conversation"));
    EXPECT_EQ(options->size(), QSize(360, 540));
    // It opens above the tile.
    const QRect tileBox(tile->mapToGlobal(QPoint(0, 0)), tile->size());
    EXPECT_LE(popover->frameGeometry().bottom(), tileBox.top());
    // Centred on the tile, with one pixel of tolerance because integer centres round when the
    // widths differ in parity.
    EXPECT_NEAR(popover->frameGeometry().center().x(), tileBox.center().x(), 1);

    popover->close();
    // The popover need not be gone when close() returns, so the lookup is repeated until it finds
    // nothing.
    ASSERT_TRUE(serveUntil([&] { return popoverOf() == nullptr; }));
    // Closed, the tile opens the options again.
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_NE(popoverOf(), nullptr);
    EXPECT_TRUE(popoverOf()->isVisible());
    popoverOf()->close();
    ASSERT_TRUE(serveUntil([&] { return popoverOf() == nullptr; }));
}

TEST_F(TranslationSessionControlsTest, ScreenshotsOfEachState)
{
    // Failed comes last because reach() leaves the flow set to fail, which would spoil a session
    // started after it.
    for (const State state : {State::idle, State::running, State::stopping, State::failed}) {
        reach(state);
        make();
        if (state == State::running) {
            // Gives the picture a time other than zero: 65 s reads 1:05.
            clock->advance(65s);
            QCoreApplication::processEvents();
        }
        const QString name = QStringLiteral("session-controls-") + QString::number(int(state));
        screenshotsInLightAndDark(*controls, *source, name, pageBackground);
        if (state == State::stopping) {
            // Held and running sessions are ended here, since the next pass has to start from a
            // model without one.
            finishStopping();
        } else if (state == State::running) {
            model->stop(false);
            ASSERT_TRUE(serveUntil([this] { return model->state() == State::idle; }));
        }
    }
}

} // namespace
