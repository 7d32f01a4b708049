// The floating subtitles as a real widget: the layout each session chooses and its minimum sizes,
// the mini player's video host, the controls that show on hover or focus only, their actions, and
// screenshots of both layouts.
#include "ui/translation/FloatingSubtitles.h"

#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "support/ServeUntil.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/translation/CaptionText.h"
#include "ui/translation/MediaCurrentCaption.h"
#include "ui/translation/MediaViewFixture.h"
#include "ui/translation/MiniPlayerLayout.h"
#include "ui/translation/NativeMediaPlayer.h"
#include "ui/translation/TranscriptPane.h"
#include "ui/translation/VideoView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class FloatingSubtitlesTest : public MediaViewFixture
{
protected:
    FloatingSubtitlesTest() { host().setMode(TranslationMode::microphone); }

    FloatingSubtitles& make(QSize size = {560, 300})
    {
        view = std::make_unique<FloatingSubtitles>(model.get());
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
        // Shown here as a window of its own, it got the activation and gave its first control the
        // focus; in the shell's panel nothing has it until the user presses a control.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        // Nor is the pointer over it, wherever the platform keeps it.
        leave();
        return *view;
    }

    void showOverlay()
    {
        if (!model->presentation()->overlayVisible()) {
            model->presentation()->toggleOverlay();
        }
    }

    void enter()
    {
        QEnterEvent event(QPointF(100, 100), QPointF(100, 100), QPointF(100, 100));
        QCoreApplication::sendEvent(view.get(), &event);
    }

    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(view.get(), &event);
    }

    // The parts shown now, found by their names as a user finds them on screen; the mini player and
    // its caption, or the transcript.
    MiniPlayerLayout* miniPlayer() const
    {
        return find<MiniPlayerLayout>(view.get(), QStringLiteral("mini-player-layout"));
    }
    TranscriptPane* transcript() const { return find<TranscriptPane>(view.get(), QStringLiteral("transcript-pane")); }
    MediaCurrentCaption* caption() const
    {
        return find<MediaCurrentCaption>(view.get(), QStringLiteral("media-current-caption"));
    }
    QWidget* controls() const { return find(view.get(), QStringLiteral("floating-controls")); }
    PlainToolButton* returnButton() const
    {
        return find<PlainToolButton>(view.get(), QStringLiteral("floating-return"));
    }
    PlainToolButton* closeButton() const { return find<PlainToolButton>(view.get(), QStringLiteral("floating-close")); }

    // A point of the capsule's own fill: the gap between the two controls.
    QPoint capsuleFill() const
    {
        const QWidget* capsule = controls();
        return capsule->mapTo(view.get(), QPoint(4 + 28 + 2, capsule->height() / 2));
    }

    // Whether the controls are drawn: the capsule's fill over the panel's grey, or the grey alone.
    ::testing::AssertionResult controlsDrawn(bool shown) const
    {
        view->ensurePolished();
        QCoreApplication::processEvents();
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(pageBackground(false));
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor grey = FloatingSubtitles::background();
        return pixelNear(image, capsuleFill().x(), capsuleFill().y(), shown ? over(QColor(0, 0, 0, 179), grey) : grey);
    }

    std::unique_ptr<FloatingSubtitles> view;
};

struct LayoutCase
{
    const char* name;
    TranslationMode mode;
    bool file;
    bool video;
    bool miniPlayer;
};

class FloatingSubtitlesLayout : public FloatingSubtitlesTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Only a media file with a picture shows the mini player, at least 360 by 300; everything else the
// transcript, at least 360 by 200. The model answers the same for the shell's panel.
TEST_P(FloatingSubtitlesLayout, FollowsTheSessionAndItsMedia)
{
    host().setMode(GetParam().mode);
    if (GetParam().file) {
        openMedia(QStringLiteral("clip.mp4"), 30, GetParam().video);
    }
    make();
    EXPECT_EQ(model->usesMiniPlayer(), GetParam().miniPlayer);
    EXPECT_EQ(miniPlayer() != nullptr, GetParam().miniPlayer);
    EXPECT_EQ(transcript() != nullptr, !GetParam().miniPlayer);
    EXPECT_EQ(view->minimumSize(), QSize(360, GetParam().miniPlayer ? 300 : 200));
    QWidget* body = GetParam().miniPlayer ? static_cast<QWidget*>(miniPlayer()) : transcript();
    EXPECT_EQ(body->geometry(), QRect(20, 42, 560 - 40, 300 - 62)) << "padded by 20, and 22 more at the top";
    if (transcript() != nullptr) {
        // The floating form: no header, and a round button to follow again.
        EXPECT_EQ(find(transcript(), QStringLiteral("transcript-header")), nullptr);
        EXPECT_NE(find(transcript(), QStringLiteral("transcript-follow-round")), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, FloatingSubtitlesLayout,
                         ::testing::Values(LayoutCase{"microphone", TranslationMode::microphone, false, false, false},
                                           LayoutCase{"conversation", TranslationMode::conversation, false, false,
                                                      false},
                                           LayoutCase{"systemAudio", TranslationMode::systemAudio, false, false, false},
                                           LayoutCase{"mediaWithoutFile", TranslationMode::media, false, false, false},
                                           LayoutCase{"audioOnlyFile", TranslationMode::media, true, false, false},
                                           LayoutCase{"videoFile", TranslationMode::media, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mini host holds the one video view while the floating window shows, and gives it up when the
// window closes; a file with a picture loaded while the panel is open switches it to the mini player.
TEST_F(FloatingSubtitlesTest, TheMiniPlayerHostsTheVideoWhileTheOverlayShows)
{
    host().setMode(TranslationMode::media);
    openMedia(QStringLiteral("talk.m4a"), 30, false);
    showOverlay();
    make();
    ASSERT_NE(transcript(), nullptr);

    host().setMediaHasVideo(true);
    ASSERT_NE(miniPlayer(), nullptr);
    EXPECT_EQ(transcript(), nullptr);
    EXPECT_EQ(view->minimumSize(), QSize(360, 300));
    auto* mini = qobject_cast<NativeMediaPlayer*>(miniPlayer()->video());
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->objectName(), QStringLiteral("video-host-mini-player"));
    ASSERT_NE(videoView(), nullptr);
    EXPECT_EQ(videoView()->parentWidget(), mini);
    EXPECT_EQ(miniPlayer()->video()->geometry(), QRect(0, 0, 520, int(std::lround(238 * 0.68))));

    model->presentation()->toggleOverlay();
    EXPECT_EQ(miniPlayer()->video(), nullptr);
    EXPECT_EQ(view->findChild<VideoView*>(), nullptr);
    model->presentation()->toggleOverlay();
    ASSERT_NE(miniPlayer()->video(), nullptr);
    EXPECT_EQ(videoView()->parentWidget(), miniPlayer()->video());

    host().setMediaAspectRatio(1.0);
    // Tall enough that the ratio, not the share of the height, sets the video's height.
    view->resize(560, 1000);
    EXPECT_EQ(miniPlayer()->video()->geometry(), QRect(0, 0, 520, 520));
}

// The caption of the mini player shows the line of the playback position in the overlay's settings.
TEST_F(FloatingSubtitlesTest, TheMiniPlayerCaptionFollowsThePosition)
{
    host().setMode(TranslationMode::media);
    openMedia(QStringLiteral("clip.mp4"), 30, true);
    host().setLines({TranslationLine{.id = QStringLiteral("a"),
                                     .start = 0,
                                     .end = 2000,
                                     .original = QStringLiteral("Hello"),
                                     .translated = QStringLiteral("Hallo"),
                                     .language = QStringLiteral("en"),
                                     .final = true},
                     TranslationLine{.id = QStringLiteral("b"),
                                     .start = 3000,
                                     .end = 5000,
                                     .original = QStringLiteral("Bye"),
                                     .translated = QStringLiteral("Tschüss"),
                                     .language = QStringLiteral("en"),
                                     .final = true}});
    showOverlay();
    make();
    ASSERT_NE(caption(), nullptr);
    host().setPosition(3.5);
    // A screen reader reads the texts of line "b" that the caption shows.
    const TranslationDisplaySettings::Content content =
        model->presentation()->displaySettings(TranslationMode::media).content;
    EXPECT_EQ(caption()->accessibleName(),
              CaptionText::shownTexts(model->lines().at(1), content).texts().join(QLatin1Char('\n')));
    enter();
    screenshotsInLightAndDark(*view, *source, QStringLiteral("floating-subtitles-mini-player"), pageBackground);
    host().setPosition(2.5);
    EXPECT_EQ(caption()->accessibleName(), MediaCurrentCaption::placeholderText());

    TranslationDisplaySettings settings = model->presentation()->displaySettings(TranslationMode::media);
    settings.overlayFontSize = 30;
    model->presentation()->setDisplaySettings(settings, TranslationMode::media);

    // The caption is drawn in the overlay's size and weight, not the transcript's: drawn as a floating
    // caption of the same line in these settings draws it, a caption of the workspace does not.
    settings.overlayBold = !settings.bold;
    model->presentation()->setDisplaySettings(settings, TranslationMode::media);
    host().setPosition(3.5);
    MediaCurrentCaption* shown = caption();
    const std::optional<TranslationLine> current = model->presentation()->currentLine();
    ASSERT_TRUE(current.has_value());
    const auto drawn = [](QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const auto drawnAs = [&](bool floating) {
        MediaCurrentCaption twin(current, settings, floating, shown->parentWidget());
        twin.resize(shown->size());
        return drawn(twin);
    };
    const QImage image = drawn(*shown);
    EXPECT_EQ(image, drawnAs(true));
    EXPECT_NE(image, drawnAs(false));
}

// With the pointer outside and no control focused, the controls are invisible: the capsule's place
// shows the panel's grey. The pointer coming in shows them at once, leaving hides them again.
TEST_F(FloatingSubtitlesTest, ControlsShowOnlyWhileThePointerIsOver)
{
    host().setLines({TranslationLine{.id = QStringLiteral("a"),
                                     .start = 0,
                                     .end = 1000,
                                     .original = QStringLiteral("Good morning"),
                                     .translated = QStringLiteral("Guten Morgen"),
                                     .language = QStringLiteral("en"),
                                     .final = true}});
    make();
    const QColor grey = FloatingSubtitles::background();
    EXPECT_EQ(grey, QColor(28, 28, 28));
    EXPECT_TRUE(controlsDrawn(false));
    EXPECT_TRUE(pixelNear(takeScreenshot(*view, QStringLiteral("floating-subtitles-idle"), pageBackground(false)),
                          capsuleFill().x(), capsuleFill().y(), grey));

    enter();
    EXPECT_TRUE(controlsDrawn(true));
    EXPECT_TRUE(pixelNear(takeScreenshot(*view, QStringLiteral("floating-subtitles-hovered"), pageBackground(false)),
                          capsuleFill().x(), capsuleFill().y(), over(QColor(0, 0, 0, 179), grey)));
    screenshotsInLightAndDark(*view, *source, QStringLiteral("floating-subtitles"), pageBackground);

    leave();
    EXPECT_TRUE(controlsDrawn(false));
    EXPECT_TRUE(pixelNear(takeScreenshot(*view, QStringLiteral("floating-subtitles-left"), pageBackground(false)),
                          capsuleFill().x(), capsuleFill().y(), grey));
    // The panel is rounded: its corner shows what lies behind.
    const QImage shot = takeScreenshot(*view, QStringLiteral("floating-subtitles-corner"), Qt::red);
    EXPECT_TRUE(pixelNear(shot, 1, 1, Qt::red));
    EXPECT_TRUE(pixelNear(shot, 20, 20, grey));
}

// Focus on a control shows the controls with the pointer away; focus leaving hides them. Invisible,
// they stay in place and take the focus.
TEST_F(FloatingSubtitlesTest, ControlsShowWhileOneOfThemHasTheFocus)
{
    make();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_EQ(returnButton()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(closeButton()->focusPolicy(), Qt::StrongFocus);
    ASSERT_TRUE(controlsDrawn(false));

    closeButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(closeButton()->hasFocus());
    EXPECT_TRUE(controlsDrawn(true));
    returnButton()->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(controlsDrawn(true));

    returnButton()->clearFocus();
    EXPECT_FALSE(returnButton()->hasFocus());
    EXPECT_FALSE(closeButton()->hasFocus());
    EXPECT_TRUE(controlsDrawn(false));
}

// "Close floating window" hides the floating window; "Return to translation" presents the workspace.
TEST_F(FloatingSubtitlesTest, TheControlsCloseTheWindowOrReturnToTheWorkspace)
{
    showOverlay();
    make();
    EXPECT_EQ(closeButton()->accessibleName(), QStringLiteral("Close floating window"));
    EXPECT_EQ(closeButton()->toolTip(), QStringLiteral("Close floating window"));
    EXPECT_EQ(closeButton()->symbol(), QStringLiteral("xmark"));
    EXPECT_EQ(returnButton()->accessibleName(), QStringLiteral("Return to translation"));
    EXPECT_EQ(returnButton()->symbol(), QStringLiteral("pip.exit"));
    EXPECT_EQ(returnButton()->size(), QSize(28, 26));

    // They work while invisible, as a keyboard user would press them.
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    EXPECT_FALSE(model->presentation()->overlayVisible());

    showOverlay();
    QSignalSpy requested(model->presentation(), &TranslationPresentation::workspaceRequested);
    QTest::mouseClick(returnButton(), Qt::LeftButton);
    EXPECT_FALSE(model->presentation()->overlayVisible());
    EXPECT_TRUE(model->workspacePresented());
    EXPECT_EQ(requested.size(), 1);
}

// The controls sit in the top trailing corner, 8 in from both edges, and follow the writing direction.
TEST_F(FloatingSubtitlesTest, ControlsSitInTheTopTrailingCorner)
{
    make();
    const QRect capsule = controls()->geometry();
    EXPECT_EQ(capsule.size(), QSize(4 + 28 + 4 + 28 + 4, 26 + 8));
    EXPECT_EQ(capsule.top(), 8);
    EXPECT_EQ(view->width() - capsule.right() - 1, 8);
    view->setLayoutDirection(Qt::RightToLeft);
    view->resize(600, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(controls()->geometry().left(), 8);
}

} // namespace
