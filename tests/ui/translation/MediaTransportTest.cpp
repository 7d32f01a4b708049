// The media transport bar as a real widget over a model with a player on a scripted engine: its
// time texts, its locks, the one seek of each slider edit, the skips, the audio-track menu, the
// volume and the full-screen variant, with screenshots of its states in both schemes.
#include "ui/translation/MediaTransport.h"

#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "support/ServeUntil.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/translation/MediaViewFixture.h"
#include "ui/translation/MediaVolume.h"

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using State = TranslationModel::State;

// Checks the clock texts on their own, then runs the bar over the fixture's model with input from
// two sides: host() reports what the player would, while clicks, keys and mouse events act as the
// user. The bar's slider counts in milliseconds, as do the recorded seeks, while the model and the
// host count in seconds. A seek finishes later than the input that asked for it, so tests wait for
// settleSeek before reading the list, and compare its size with one taken beforehand.
struct TimeCase
{
    double seconds;
    const char* text;
};

class MediaTransportTimeTest : public testing::TestWithParam<TimeCase>
{
};

TEST_P(MediaTransportTimeTest, ReadsAsAClock)
{
    EXPECT_EQ(MediaTransport::timeText(GetParam().seconds), QString::fromUtf8(GetParam().text));
}

// Fractions are dropped, not rounded: 59.9 stays "0:59". The hours appear from 3600 on, and then
// the minutes get two digits: 3661.5 is 1 hour, 1 minute and 1.5 seconds, so "1:01:01". Negative,
// undefined and infinite values read "0:00".
INSTANTIATE_TEST_SUITE_P(Times, MediaTransportTimeTest,
                         testing::Values(TimeCase{0, "0:00"}, TimeCase{59.9, "0:59"}, TimeCase{61, "1:01"},
                                         TimeCase{3599, "59:59"}, TimeCase{3600, "1:00:00"},
                                         TimeCase{3661.5, "1:01:01"}, TimeCase{36000, "10:00:00"}, TimeCase{-5, "0:00"},
                                         TimeCase{std::numeric_limits<double>::quiet_NaN(), "0:00"},
                                         TimeCase{std::numeric_limits<double>::infinity(), "0:00"}));

class MediaTransportTest : public MediaViewFixture
{
protected:
    // The bar at a usable size, shown.
    void show(MediaTransport& bar)
    {
        bar.resize(620, bar.sizeHint().height());
        bar.show();
        // The mouse tests compute points from the slider's laid-out geometry, so the window must
        // be on screen first. A failure here returns from this helper only, not from the test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    // Found by name as well as type, since the volume's popover brings a slider of its own. Its
    // value is the position in milliseconds.
    static QSlider* slider(MediaTransport& bar) { return bar.findChild<QSlider*>(QStringLiteral("media-position")); }
    static QString elapsed(MediaTransport& bar)
    {
        return bar.findChild<QLabel*>(QStringLiteral("media-elapsed"))->text();
    }
    // The common base class covers the bar's feature controls and the track menu's tool button
    // alike. The result is null when the bar has no button of that name.
    static QAbstractButton* button(MediaTransport& bar, const char* name)
    {
        return bar.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Where the slider draws its thumb for `value`.
    static QPoint handleAt(QSlider& slider, int value)
    {
        // Asks the style for the thumb's rectangle as if the slider stood at the value, without
        // moving it. The option is filled by hand because the slider's own would carry its current
        // position.
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = value;
        option.sliderValue = value;
        option.subControls = QStyle::SC_All;
        return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
    }

    // Delivered directly, so the widget has handled the event when this returns. The last argument
    // holds the buttons still down after the event: the left one for a press or a drag, none for a
    // release.
    static void mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        // A move has no button that caused it, so Qt expects NoButton there and the held button
        // only among the pressed ones.
        QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
};

TEST_F(MediaTransportTest, BeforeADurationIsKnownEverythingThatMovesPlaybackIsLocked)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    // Takes back the 60 seconds the file was opened with; the bar treats zero as a duration not
    // yet known.
    host().setDuration(0);
    // With a usable track present, the track button's lock can only come from the missing
    // duration, not from an empty list.
    host().setAudioTracks({MediaAudioTrack{1, 0, QStringLiteral("English"), true, false}});
    MediaTransport bar(model.get(), false);
    show(bar);

    for (const char* name : {"media-skip-back", "media-play-pause", "media-skip-forward", "media-audio-track"}) {
        EXPECT_FALSE(button(bar, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(slider(bar)->isEnabled());
    EXPECT_EQ(slider(bar)->minimum(), 0);
    // Even without a duration the slider keeps a range of 0 to 1000 instead of an empty one.
    EXPECT_EQ(slider(bar)->maximum(), 1000);
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("media-total"))->text(), QStringLiteral("0:00"));
    // The volume, the options and the video controls do not depend on the duration.
    EXPECT_TRUE(bar.findChild<MediaVolume*>()->isEnabled());
    EXPECT_TRUE(button(bar, "media-settings")->isEnabled());
    EXPECT_TRUE(button(bar, "media-full-screen")->isEnabled());

    host().setDuration(3599);
    for (const char* name : {"media-skip-back", "media-play-pause", "media-skip-forward", "media-audio-track"}) {
        EXPECT_TRUE(button(bar, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(slider(bar)->isEnabled());
    // 3599 seconds times 1000. The bar has followed the new duration by the time setDuration
    // returns, as no events are processed in between.
    EXPECT_EQ(slider(bar)->maximum(), 3'599'000);
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("media-total"))->text(), QStringLiteral("59:59"));

    const LightAndDark shots = screenshotsInLightAndDark(bar, *source, QStringLiteral("media-transport-ready"),
                                                         [](bool dark) { return pageBackground(dark); });
    EXPECT_FALSE(shots.light.isNull());
}

TEST_F(MediaTransportTest, APreparingSessionLocksTheTransportAndARunningOneOffersPause)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    MediaTransport bar(model.get(), false);
    show(bar);
    auto* playPause = button(bar, "media-play-pause");
    EXPECT_EQ(playPause->accessibleName(), QStringLiteral("Play"));

    // Has to be set before start: the flow then stays in preparation until its hold is released,
    // which keeps the locked state still long enough to check and to photograph.
    flow->outcome = ScriptedTranslationFlow::Outcome::hangs;
    model->start();
    ASSERT_EQ(model->state(), State::preparing);
    EXPECT_FALSE(playPause->isEnabled());
    EXPECT_FALSE(slider(bar)->isEnabled());
    const LightAndDark locked = screenshotsInLightAndDark(bar, *source, QStringLiteral("media-transport-locked"),
                                                          [](bool dark) { return pageBackground(dark); });
    EXPECT_FALSE(locked.dark.isNull());

    flow->hold.release();
    // The release only lets the flow go on; the model reaches running through the event loop,
    // hence the wait.
    ASSERT_TRUE(serveUntil([this] { return model->state() == State::running; }));
    EXPECT_TRUE(playPause->isEnabled());
    // The name says what a click would do, not what is happening now, so a running session reads
    // "Pause".
    EXPECT_EQ(playPause->accessibleName(), QStringLiteral("Pause"));
    EXPECT_EQ(playPause->toolTip(), QStringLiteral("Pause"));
    const LightAndDark running = screenshotsInLightAndDark(bar, *source, QStringLiteral("media-transport-running"),
                                                           [](bool dark) { return pageBackground(dark); });
    EXPECT_FALSE(running.light.isNull());
}

TEST_F(MediaTransportTest, AnUndefinedPositionReadsZeroAndOnePastTheEndKeepsTheThumbThere)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    MediaTransport bar(model.get(), false);
    show(bar);

    host().setPosition(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(elapsed(bar), QStringLiteral("0:00"));
    EXPECT_EQ(slider(bar)->value(), 0);

    host().setPosition(75);
    // The clip lasts 60 seconds, so a report of 75 holds the slider at its end, while the elapsed
    // text below still gives the reported time, 1:15.
    EXPECT_EQ(slider(bar)->value(), slider(bar)->maximum());
    EXPECT_EQ(elapsed(bar), QStringLiteral("1:15"));

    host().setPosition(-3);
    EXPECT_EQ(slider(bar)->value(), 0);
}

TEST_F(MediaTransportTest, ADragSeeksOnlyAtItsReleaseWhileTheElapsedTextFollowsTheThumb)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    // Puts the thumb at 10'000 before the press, so the press lands on the thumb itself and picks
    // it up. A press anywhere else would be a click on the groove.
    host().setPosition(10);
    MediaTransport bar(model.get(), false);
    show(bar);
    QSlider& position = *slider(bar);
    const qsizetype before = seeks().size();

    mouse(position, QEvent::MouseButtonPress, handleAt(position, 10'000), Qt::LeftButton);
    ASSERT_TRUE(position.isSliderDown());
    EXPECT_EQ(position.value(), 10'000);
    EXPECT_EQ(elapsed(bar), QStringLiteral("0:10"));
    // Held, the thumb and the elapsed text no longer follow the playback's own reports.
    host().setPosition(12);
    EXPECT_EQ(position.value(), 10'000);
    EXPECT_EQ(elapsed(bar), QStringLiteral("0:10"));

    mouse(position, QEvent::MouseMove, handleAt(position, 30'000), Qt::LeftButton);
    mouse(position, QEvent::MouseMove, handleAt(position, 45'000), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Two moves and a turn of the event loop have asked for no seek; the bar holds it back until
    // the button is let go.
    EXPECT_EQ(seeks().size(), before);
    EXPECT_FALSE(model->seeking());
    // Read from the slider, not taken as 45'000: 60'000 milliseconds spread over less than 620
    // pixels make each pixel worth roughly 97 or more, so the thumb lands only near the value. The
    // bound below still proves that it went past the first move's 30'000.
    const int dragged = position.value();
    EXPECT_GT(dragged, 40'000);
    EXPECT_EQ(elapsed(bar), MediaTransport::timeText(dragged / 1000.0));
    // The model's own position reports do not move the thumb away during the drag.
    host().setPosition(11);
    EXPECT_EQ(position.value(), dragged);
    EXPECT_EQ(elapsed(bar), MediaTransport::timeText(dragged / 1000.0));
    const double released = dragged / 1000.0;

    // Released at the point of the last move, so the release adds no distance and the seek must
    // match the value read during the drag.
    mouse(position, QEvent::MouseButtonRelease, handleAt(position, 45'000), Qt::NoButton);
    ASSERT_TRUE(settleSeek());
    ASSERT_EQ(seeks().size(), before + 1);
    // Rounded because dividing by 1000 and multiplying again can leave the number a hair off the
    // whole millisecond.
    EXPECT_EQ(seeks().last(), std::llround(released * 1000));
    EXPECT_NEAR(model->position(), released, 0.01);
    // Released, the thumb and the elapsed text follow the playback again.
    host().setPosition(20);
    EXPECT_EQ(position.value(), 20'000);
    EXPECT_EQ(elapsed(bar), QStringLiteral("0:20"));
}

TEST_F(MediaTransportTest, AKeyStepOrAClickOnTheGrooveSeeksOnce)
{
    openMedia(QStringLiteral("clip.mp4"), 120, true);
    host().setPosition(30);
    MediaTransport bar(model.get(), false);
    show(bar);
    QSlider& position = *slider(bar);
    position.setFocus();
    const qsizetype before = seeks().size();

    // Page Up adds one page step. From 30'000 the seek to 45'000 shows the step to be 15 seconds,
    // the same as the skip buttons.
    QTest::keyClick(&position, Qt::Key_PageUp);
    ASSERT_TRUE(settleSeek());
    ASSERT_EQ(seeks().size(), before + 1);
    EXPECT_EQ(seeks().last(), 45'000);
    EXPECT_NEAR(model->position(), 45, 0.01);
    // The step is over: the thumb and the elapsed text follow the playback again.
    host().setPosition(50);
    EXPECT_EQ(position.value(), 50'000);
    EXPECT_EQ(elapsed(bar), QStringLiteral("0:50"));

    // A click on the groove far from the thumb, pressed and released.
    const QPoint groove = handleAt(position, 110'000);
    mouse(position, QEvent::MouseButtonPress, groove, Qt::LeftButton);
    // Press and release together must count as one edit, so the size checked below grows by one
    // and not by two.
    mouse(position, QEvent::MouseButtonRelease, groove, Qt::NoButton);
    ASSERT_TRUE(settleSeek());
    ASSERT_EQ(seeks().size(), before + 2);
    // Only a lower bound, since the style decides whether a groove click moves by a page or jumps
    // to the pointer. From 50'000 a page gives 65'000 and a jump about 110'000, and both pass.
    EXPECT_GT(seeks().last(), 45'000);

    // A key that does not move the slider asks for nothing.
    QTest::keyClick(&position, Qt::Key_A);
    // Waited for here too, so that a seek arriving late would still be counted.
    ASSERT_TRUE(settleSeek());
    EXPECT_EQ(seeks().size(), before + 2);
}

TEST_F(MediaTransportTest, TheSkipsAskForFifteenSecondsEitherWayAndTheModelClampsAtTheStart)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    // Nearer to the start than one skip: 5 minus 15 would be -10, so the seek has to be held at 0.
    host().setPosition(5);
    MediaTransport bar(model.get(), false);
    show(bar);
    const qsizetype before = seeks().size();

    QTest::mouseClick(button(bar, "media-skip-back"), Qt::LeftButton);
    ASSERT_TRUE(settleSeek());
    ASSERT_EQ(seeks().size(), before + 1);
    EXPECT_EQ(seeks().last(), 0);

    QTest::mouseClick(button(bar, "media-skip-forward"), Qt::LeftButton);
    ASSERT_TRUE(settleSeek());
    ASSERT_EQ(seeks().size(), before + 2);
    // Fifteen seconds from 0, where the settled first skip left the position. Counted from the
    // original 5 it would have been 20'000.
    EXPECT_EQ(seeks().last(), 15'000);
    EXPECT_EQ(button(bar, "media-skip-back")->accessibleName(), QStringLiteral("Back 15 seconds"));
    EXPECT_EQ(button(bar, "media-skip-forward")->accessibleName(), QStringLiteral("Forward 15 seconds"));
}

TEST_F(MediaTransportTest, TheTrackMenuListsEveryTrackByItsOwnNameAndDisablesUnusableOnes)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    host().setAudioTracks({MediaAudioTrack{1, 0, QStringLiteral("English"), true, false},
                           MediaAudioTrack{2, 1, QStringLiteral("Rock & Roll"), true, false},
                           MediaAudioTrack{3, 2, QStringLiteral("Commentary"), false, false}});
    // The number is the track's own, not its place in the list: 1 selects "English", which stands
    // at index 0 and carries the mark checked below.
    host().setSelectedAudioTrack(1);
    MediaTransport bar(model.get(), false);
    show(bar);

    auto* tracks = bar.findChild<QToolButton*>(QStringLiteral("media-audio-track"));
    ASSERT_NE(tracks, nullptr);
    EXPECT_TRUE(tracks->isEnabled());
    EXPECT_EQ(tracks->accessibleName(), QStringLiteral("Audio Track"));
    const QList<QAction*> actions = tracks->menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[1]->icon().isNull());
    // "&" stays a character: no shortcut letter, and the menu shows the name exactly.
    EXPECT_TRUE(QKeySequence::mnemonic(actions[1]->text()).isEmpty());
    // Qt derives the icon text from the action's text by removing shortcut markers, so a lone "&"
    // would vanish here. Getting the name back whole shows that the text has it escaped.
    EXPECT_EQ(actions[1]->iconText(), QStringLiteral("Rock & Roll"));
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_EQ(actions[2]->iconText(), QStringLiteral("Commentary"));

    // Opened with popup because exec would block the test until the menu closed.
    tracks->menu()->popup(tracks->mapToGlobal(QPoint(0, tracks->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tracks->menu()));
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(tracks->menu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->childCount(), 3);
    EXPECT_EQ(menu->child(1)->text(QAccessible::Name), QStringLiteral("Rock & Roll"));
    takeScreenshot(*tracks->menu(), QStringLiteral("media-transport-track-menu"), Qt::white);
    tracks->menu()->hide();

    host().setSelectedAudioTrack(2);
    // The actions are fetched from the menu again instead of using the list from above, whose
    // pointers may be stale once the bar has refreshed its menu.
    EXPECT_TRUE(tracks->menu()->actions()[0]->icon().isNull());
    EXPECT_FALSE(tracks->menu()->actions()[1]->icon().isNull());

    host().setAudioTracks({});
    // No duration has changed here, so an empty list is by itself enough to disable the button.
    EXPECT_FALSE(tracks->isEnabled());
    EXPECT_TRUE(tracks->menu()->actions().isEmpty());
}

TEST_F(MediaTransportTest, TheVolumeShowsAMutedSpeakerAtZeroAndItsSliderDrivesTheModel)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    MediaTransport bar(model.get(), false);
    show(bar);
    auto* volume = bar.findChild<MediaVolume*>();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->accessibleName(), QStringLiteral("Volume"));
    EXPECT_EQ(volume->symbol(), QStringLiteral("speaker.wave.2"));

    model->setVolume(0);
    EXPECT_EQ(volume->symbol(), QStringLiteral("speaker.slash"));
    // The struck-out speaker stands for exactly zero; even one percent shows the waves again.
    model->setVolume(0.01);
    EXPECT_EQ(volume->symbol(), QStringLiteral("speaker.wave.2"));

    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(19, 19));
    // The popover hangs from the control while it is open.
    ASSERT_NE(find<PopoverFrame>(volume, QStringLiteral("media-volume-popover")), nullptr);
    auto* level = find<QSlider>(volume, QStringLiteral("media-volume-slider"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->accessibleName(), QStringLiteral("Volume"));
    EXPECT_EQ(level->width(), MediaVolume::sliderWidth);
    // The slider runs in thousandths of the full volume: the 0.01 set above is 10, and the 650 set
    // below is 0.65.
    EXPECT_EQ(level->value(), 10);
    level->setValue(0);
    EXPECT_DOUBLE_EQ(model->volume(), 0);
    EXPECT_EQ(volume->symbol(), QStringLiteral("speaker.slash"));
    level->setValue(650);
    EXPECT_DOUBLE_EQ(model->volume(), 0.65);
    level->window()->close();
    // The popover is deleted through a deferred delete, which has to be forced here as the test
    // does not return to an event loop. The level pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<PopoverFrame>(volume, QStringLiteral("media-volume-popover")), nullptr);
}

TEST_F(MediaTransportTest, TheFullScreenBarHasNoMiniPlayerAndOffersToExit)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    MediaTransport workspaceBar(model.get(), false);
    // Two bars on one model, neither of them shown: click() works on a hidden button, and what one
    // bar changes the other can undo.
    MediaTransport fullScreenBar(model.get(), true);

    auto* enter = workspaceBar.findChild<FeatureControl*>(QStringLiteral("media-full-screen"));
    EXPECT_EQ(enter->accessibleName(), QStringLiteral("Full screen"));
    EXPECT_EQ(enter->symbol(), QStringLiteral("arrow.up.left.and.arrow.down.right"));
    ASSERT_NE(workspaceBar.findChild<FeatureControl*>(QStringLiteral("media-mini-player")), nullptr);

    auto* exit = fullScreenBar.findChild<FeatureControl*>(QStringLiteral("media-full-screen"));
    EXPECT_EQ(exit->accessibleName(), QStringLiteral("Exit full screen"));
    EXPECT_EQ(exit->toolTip(), QStringLiteral("Exit full screen"));
    EXPECT_EQ(exit->symbol(), QStringLiteral("arrow.down.right.and.arrow.up.left"));
    EXPECT_EQ(fullScreenBar.findChild<FeatureControl*>(QStringLiteral("media-mini-player")), nullptr);

    enter->click();
    EXPECT_TRUE(model->presentation()->fullScreenPresented());
    // The other bar's button clears the flag the first one set, so both act on the model's
    // presentation and keep no full-screen state apart from it.
    exit->click();
    EXPECT_FALSE(model->presentation()->fullScreenPresented());

    auto* mini = workspaceBar.findChild<FeatureControl*>(QStringLiteral("media-mini-player"));
    mini->click();
    EXPECT_TRUE(model->presentation()->overlayVisible());
    // The button's checked state follows the mini player's visibility, so the second click both
    // hides the overlay and unchecks the button.
    EXPECT_TRUE(mini->isChecked());
    mini->click();
    EXPECT_FALSE(mini->isChecked());
}

} // namespace
