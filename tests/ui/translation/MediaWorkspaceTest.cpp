// The media workspace as a real widget: its two layouts and their sizes, the caption strip's height,
// the video area for video and audio-only files (made by ffmpeg), the way back from the mini player,
// the preparation status and the message line, with screenshots in both schemes.
#include "ui/translation/MediaWorkspace.h"

#include "support/FindWidget.h"
#include "support/MediaFixtures.h"
#include "support/PixelProbe.h"
#include "support/ServeUntil.h"
#include "support/WidgetScreenshot.h"
#include "translation/AudioExtractor.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitLabel.h"
#include "ui/translation/MediaCurrentCaption.h"
#include "ui/translation/MediaPreparationStatus.h"
#include "ui/translation/MediaTransport.h"
#include "ui/translation/MediaViewFixture.h"
#include "ui/translation/NativeMediaPlayer.h"
#include "ui/translation/TranscriptPane.h"
#include "ui/translation/VideoView.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using State = TranslationModel::State;

class MediaWorkspaceTest : public MediaViewFixture
{
protected:
    // Sizes the workspace so that its content area is `width` by `height`.
    void sizeContent(MediaWorkspace& workspace, int width, int height)
    {
        // The height around the content isn't known until the workspace has been laid out, so the
        // first size is only a trial: 300 is a provisional allowance that the second resize
        // replaces.
        workspace.resize(width + 2 * MediaWorkspace::padding, height + 300);
        workspace.show();
        // Lets the pending layout work run, so that the content's height read below is a settled
        // one.
        QCoreApplication::processEvents();
        QWidget* content = workspace.findChild<QWidget*>(QStringLiteral("media-content"));
        // What the window needs beyond the content, measured now. If the trial for a 600-high
        // content is 900 and the content comes out at 640, this is 260, and the final window is
        // 860 high.
        const int chrome = workspace.height() - content->height();
        workspace.resize(width + 2 * MediaWorkspace::padding, height + chrome);
        QCoreApplication::processEvents();
        // A fatal failure here returns from this helper only; the calling test carries on and its
        // own geometry checks then fail too.
        ASSERT_EQ(content->size(), QSize(width, height));
    }

    // Reads a file made by ffmpeg as a session's preparation would, and gives it to the model.
    void openFixture(const QString& path)
    {
        // Duration, tracks and the video flag come from the file itself, so the model holds what
        // the encoded streams really contain, unlike openMedia, where the caller states them.
        const MediaInfo info = AudioExtractor::readMediaInfo(path);
        ASSERT_GT(info.duration, 0);
        const std::vector<MediaAudioTrack> tracks = MediaAudioTrack::tracks(info);
        host().setAudioTracks(QList<MediaAudioTrack>(tracks.begin(), tracks.end()));
        // A file without audio tracks leaves the selection as it was; front() on an empty vector
        // would be undefined.
        if (!tracks.empty()) {
            host().setSelectedAudioTrack(tracks.front().id);
        }
        // The tracks and the selection are set before this, so the model is complete by the time
        // the player opens the file.
        openMediaAt(path, info.duration, info.hasVideo);
    }

    // The workspace's parts, found by their names as a user finds them on screen.
    static TranscriptPane* paneOf(MediaWorkspace& workspace)
    {
        return find<TranscriptPane>(&workspace, QStringLiteral("transcript-pane"));
    }
    static QWidget* cardOf(MediaWorkspace& workspace) { return find(&workspace, QStringLiteral("media-player-card")); }
    static QWidget* stripOf(MediaWorkspace& workspace)
    {
        return find(&workspace, QStringLiteral("media-caption-strip"));
    }
    static QWidget* hostOf(MediaWorkspace& workspace)
    {
        return find(&workspace, QStringLiteral("video-host-workspace"));
    }
    static QWidget* transportOf(MediaWorkspace& workspace)
    {
        return find(&workspace, QStringLiteral("media-transport"));
    }
    // The transcript's Follow button.
    static QToolButton* followOf(MediaWorkspace& workspace)
    {
        // Searched within the current pane, so after a layout change this gives the new pane's
        // button.
        return find<QToolButton>(paneOf(workspace), QStringLiteral("transcript-follow"));
    }
    // Whether the transcript stands beside the player: the divider between them shows.
    static bool sideBySide(MediaWorkspace& workspace)
    {
        // isVisibleTo asks whether the divider would show if the workspace did, so the answer
        // doesn't depend on the window itself being on screen.
        return find(&workspace, QStringLiteral("media-content-divider"))->isVisibleTo(&workspace);
    }
};

// One content size and the layout expected for it.
struct MediaWorkspaceTestLayoutCase
{
    int width;
    int height;
    bool sideBySide;
    // In the coordinates of the card's parent, as QWidget::geometry() reports it.
    QRect card;
};

// Adds the parameter to the fixture; each case runs with its own model, player and workspace.
class MediaWorkspaceLayoutTest : public MediaWorkspaceTest,
                                 public testing::WithParamInterface<MediaWorkspaceTestLayoutCase>
{
};

TEST_P(MediaWorkspaceLayoutTest, PicksItsLayoutFromTheContentSize)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    MediaWorkspace workspace(model.get());
    sizeContent(workspace, GetParam().width, GetParam().height);

    EXPECT_EQ(sideBySide(workspace), GetParam().sideBySide);
    EXPECT_EQ(cardOf(workspace)->geometry(), GetParam().card);
    TranscriptPane* pane = paneOf(workspace);
    ASSERT_NE(pane, nullptr);
    // The pane's own header: beside the player, its Follow button shows only the symbol.
    ASSERT_NE(find(pane, QStringLiteral("transcript-header")), nullptr);
    auto* follow = find<QToolButton>(pane, QStringLiteral("transcript-follow"));
    ASSERT_NE(follow, nullptr);
    // Compared with the flag in both directions: the button is icon-only beside the player and
    // must not be when the transcript is stacked below it.
    EXPECT_EQ(follow->toolButtonStyle() == Qt::ToolButtonIconOnly, GetParam().sideBySide);
    EXPECT_TRUE(follow->isChecked());
    if (GetParam().sideBySide) {
        // The card and the 41 pixels after it are taken off the width, and the pane gets the rest.
        // At 960 wide, 540 + 41 puts it at x = 581 with 379 left; at 1200, 780 + 41 gives 821 and
        // again 379, so extra width goes to the card.
        EXPECT_EQ(pane->geometry(), QRect(GetParam().card.width() + 41, 0,
                                          GetParam().width - GetParam().card.width() - 41, GetParam().height));
    } else {
        // Stacked, the pane starts 14 pixels under the card: a 384-high card puts its top at 398.
        EXPECT_EQ(pane->geometry().top(), GetParam().card.height() + 14);
        EXPECT_EQ(pane->width(), GetParam().width);
    }
}

// 960 and 959 pin the width at which the layout switches. Stacked cards here take 64 % of the
// content's height, 384 of 600 and 640 of 1000, except that a height of 300 would give 192 and the
// card stays at 260.
INSTANTIATE_TEST_SUITE_P(Sizes, MediaWorkspaceLayoutTest,
                         testing::Values(MediaWorkspaceTestLayoutCase{960, 600, true, QRect(0, 0, 540, 600)},
                                         MediaWorkspaceTestLayoutCase{1200, 500, true, QRect(0, 0, 780, 500)},
                                         MediaWorkspaceTestLayoutCase{959, 600, false, QRect(0, 0, 959, 384)},
                                         MediaWorkspaceTestLayoutCase{700, 300, false, QRect(0, 0, 700, 260)},
                                         MediaWorkspaceTestLayoutCase{700, 1000, false, QRect(0, 0, 700, 640)}));

TEST_F(MediaWorkspaceTest, ChangingTheLayoutStartsAFreshTranscript)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    MediaWorkspace workspace(model.get());
    sizeContent(workspace, 1000, 600);
    // A QPointer turns null when its object is destroyed, so it can tell a replaced pane from one
    // that is merely hidden.
    const QPointer<TranscriptPane> wide = paneOf(workspace);
    ASSERT_EQ(followOf(workspace)->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // Still at least 960 wide, so the layout stays the same and the pane must survive the resize;
    // replacing it would lose the state it holds.
    sizeContent(workspace, 1010, 620);
    EXPECT_EQ(paneOf(workspace), wide.data());

    sizeContent(workspace, 900, 620);
    EXPECT_TRUE(wide.isNull());
    EXPECT_EQ(followOf(workspace)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // The new pane starts out following, whatever the old one was doing.
    EXPECT_TRUE(followOf(workspace)->isChecked());
}

TEST_F(MediaWorkspaceTest, TheCaptionStripFollowsTheTranscriptFontSizeAndTheCardHeight)
{
    // At font size 20 the strip is 126 high when the card has room. On a 400-high card it stops at
    // 120, which is 30 % of the card, so there the card sets the height.
    EXPECT_EQ(MediaWorkspace::captionStripHeight(640, 20), 126);
    EXPECT_EQ(MediaWorkspace::captionStripHeight(400, 20), 120);

    openMedia(QStringLiteral("clip.mp4"), 60, true);
    TranslationDisplaySettings settings = model->presentation()->displaySettings(TranslationMode::media);
    settings.fontSize = 20;
    // Kept different from fontSize, so the heights below match only if the strip goes by the
    // transcript's size and not the overlay's.
    settings.overlayFontSize = 36;
    model->presentation()->setDisplaySettings(settings, TranslationMode::media);
    MediaWorkspace workspace(model.get());

    sizeContent(workspace, 700, 1000);
    ASSERT_EQ(cardOf(workspace)->height(), 640);
    EXPECT_EQ(stripOf(workspace)->height(), 126);

    // 64 % of 625 is 400, the card height at which the limit applies.
    sizeContent(workspace, 700, 625);
    ASSERT_EQ(cardOf(workspace)->height(), 400);
    EXPECT_EQ(stripOf(workspace)->height(), 120);

    // A smaller transcript font shrinks the strip at once.
    settings.fontSize = 12;
    model->presentation()->setDisplaySettings(settings, TranslationMode::media);
    // Read without processing events in between, so the strip has to resize within the
    // setDisplaySettings call. At 88 it is below the card's limit of 120, and the font decides
    // again.
    EXPECT_EQ(stripOf(workspace)->height(), 88);
}

TEST_F(MediaWorkspaceTest, AVideoFileShowsItsVideoInTheWorkspaceInARoundedCard)
{
    const QString path = files.filePath(QStringLiteral("clip.mkv"));
    ASSERT_TRUE(makeTwoToneVideo(path, 2));
    openFixture(path);
    ASSERT_TRUE(model->mediaHasVideo());
    MediaWorkspace workspace(model.get());
    sizeContent(workspace, 1000, 620);

    ASSERT_NE(videoView(), nullptr);
    // There is one video view, handed from host to host by reparenting, so its parent tells which
    // surface has it.
    EXPECT_EQ(videoView()->parentWidget(), hostOf(workspace));
    EXPECT_TRUE(hostOf(workspace)->isVisibleTo(&workspace));
    EXPECT_FALSE(workspace.findChild<QWidget*>(QStringLiteral("media-waveform"))->isVisibleTo(&workspace));
    EXPECT_FALSE(workspace.findChild<QWidget*>(QStringLiteral("media-return-video"))->isVisibleTo(&workspace));
    EXPECT_TRUE(workspace.findChild<QWidget*>(QStringLiteral("media-mini-player"))->isEnabled());
    EXPECT_TRUE(workspace.findChild<QWidget*>(QStringLiteral("media-full-screen"))->isEnabled());
    EXPECT_EQ(workspace.findChild<QLabel*>(QStringLiteral("media-file-name"))->text(), QStringLiteral("clip.mkv"));
    EXPECT_EQ(transportOf(workspace)->findChild<QLabel*>(QStringLiteral("media-total"))->text(),
              QStringLiteral("0:02"));

    const LightAndDark shots = screenshotsInLightAndDark(workspace, *source, QStringLiteral("media-workspace-video"),
                                                         [](bool dark) { return pageBackground(dark); });
    // The card's geometry is relative to its parent; the screenshots are of the whole workspace,
    // so it is moved into the workspace's coordinates before pixels are read.
    const QRect card =
        cardOf(workspace)->geometry().translated(cardOf(workspace)->parentWidget()->mapTo(&workspace, QPoint(0, 0)));
    for (const bool dark : {false, true}) {
        const QImage& shot = dark ? shots.dark : shots.light;
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        // The corner is rounded off in the page's colour; the video area is black inside it.
        EXPECT_TRUE(pixelNear(shot, card.left(), card.top(), Palette::pageBackground(a)));
        EXPECT_TRUE(pixelNear(shot, card.left() + 40, card.top() + 40, Qt::black));
        // Below the transport the card is the surface colour.
        EXPECT_TRUE(pixelNear(shot, card.center().x(), card.bottom() - 3, Palette::surface(a), 6));
    }
}

TEST_F(MediaWorkspaceTest, AnAudioOnlyFileShowsTheWaveformAndNoVideoControls)
{
    const QString path = files.filePath(QStringLiteral("talk.m4a"));
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=48000"), QStringLiteral("-t"),
                           QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac"), path}));
    openFixture(path);
    ASSERT_FALSE(model->mediaHasVideo());
    MediaWorkspace workspace(model.get());
    sizeContent(workspace, 700, 700);

    QWidget* waveform = workspace.findChild<QWidget*>(QStringLiteral("media-waveform"));
    EXPECT_TRUE(waveform->isVisibleTo(&workspace));
    EXPECT_FALSE(workspace.findChild<QWidget*>(QStringLiteral("media-mini-player"))->isEnabled());
    EXPECT_FALSE(workspace.findChild<QWidget*>(QStringLiteral("media-full-screen"))->isEnabled());
    // Enabled because openFixture handed the model the file's audio track.
    EXPECT_TRUE(workspace.findChild<QWidget*>(QStringLiteral("media-audio-track"))->isEnabled());

    const LightAndDark shots = screenshotsInLightAndDark(workspace, *source, QStringLiteral("media-workspace-audio"),
                                                         [](bool dark) { return pageBackground(dark); });
    // The waveform is drawn in white at 70 % on black, in the middle of the video area.
    QWidget* area = workspace.findChild<QWidget*>(QStringLiteral("media-video-area"));
    const QPoint middle = area->mapTo(&workspace, area->rect().center());
    // Exactly where the strokes fall isn't assumed: the brightest pixel in a 41 by 41 square
    // around the middle is taken instead.
    int brightest = 0;
    for (int dx = -20; dx <= 20; ++dx) {
        for (int dy = -20; dy <= 20; ++dy) {
            brightest = std::max(brightest, shots.dark.pixelColor(middle.x() + dx, middle.y() + dy).red());
        }
    }
    // White at 70 % on black is about 179 of 255. The lower bound shows that something is drawn,
    // the upper one that it isn't full white.
    EXPECT_GT(brightest, 120);
    EXPECT_LT(brightest, 200);
    // 60 pixels to the side the area is already black again, in the light scheme as well, so the
    // waveform is narrow and its background doesn't follow the scheme.
    EXPECT_EQ(shots.light.pixelColor(middle.x() + 60, middle.y()), QColor(Qt::black));
}

TEST_F(MediaWorkspaceTest, WithTheMiniPlayerShownTheVideoAreaOffersToReturnTheVideo)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    MediaWorkspace workspace(model.get());
    sizeContent(workspace, 1000, 620);
    // Built while the overlay is hidden, so it must leave the video with the workspace until the
    // overlay is toggled on.
    NativeMediaPlayer mini(model.get(), NativeMediaPlayer::Surface::miniPlayer);
    ASSERT_EQ(videoView()->parentWidget(), hostOf(workspace));

    model->presentation()->toggleOverlay();
    ASSERT_TRUE(model->presentation()->overlayVisible());
    // No events are processed after the toggle, so the video has to change hosts within the call.
    EXPECT_EQ(videoView()->parentWidget(), &mini);
    auto* back = workspace.findChild<QAbstractButton*>(QStringLiteral("media-return-video"));
    ASSERT_TRUE(back->isVisibleTo(&workspace));
    EXPECT_EQ(back->accessibleName(), QStringLiteral("Return video to this window"));
    EXPECT_FALSE(hostOf(workspace)->isVisibleTo(&workspace));
    screenshotsInLightAndDark(workspace, *source, QStringLiteral("media-workspace-returning"),
                              [](bool dark) { return pageBackground(dark); });

    QTest::mouseClick(back, Qt::LeftButton);
    // The button works through the presentation: returning the video also closes the overlay, and
    // the workspace's host takes the view back.
    EXPECT_FALSE(model->presentation()->overlayVisible());
    EXPECT_EQ(videoView()->parentWidget(), hostOf(workspace));
    EXPECT_TRUE(hostOf(workspace)->isVisibleTo(&workspace));
    EXPECT_FALSE(back->isVisibleTo(&workspace));
}

TEST_F(MediaWorkspaceTest, AHostWhoseSurfaceDoesNotOwnTheVideoLeavesItAlone)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    NativeMediaPlayer workspaceHost(model.get(), NativeMediaPlayer::Surface::workspace);
    ASSERT_EQ(videoView()->parentWidget(), &workspaceHost);

    NativeMediaPlayer fullScreen(model.get(), NativeMediaPlayer::Surface::fullScreen);
    EXPECT_EQ(videoView()->parentWidget(), &workspaceHost);
    EXPECT_EQ(find<VideoView>(&fullScreen, QStringLiteral("videoView")), nullptr);
    // The floating window coming and going asks every host again: the mini player's surface owns the
    // video meanwhile, but with no host of its own nobody takes it; then the workspace's owns it again.
    model->presentation()->toggleOverlay();
    EXPECT_EQ(videoView()->parentWidget(), &workspaceHost);
    EXPECT_EQ(find<VideoView>(&fullScreen, QStringLiteral("videoView")), nullptr);
    model->presentation()->toggleOverlay();
    EXPECT_EQ(videoView()->parentWidget(), &workspaceHost);
    EXPECT_EQ(find<VideoView>(&fullScreen, QStringLiteral("videoView")), nullptr);

    // The video follows its host in size.
    workspaceHost.show();
    workspaceHost.resize(320, 180);
    EXPECT_EQ(videoView()->geometry(), QRect(0, 0, 320, 180));
}

TEST_F(MediaWorkspaceTest, WhileTheSessionPreparesTheVideoAreaSaysWhatIsBeingPrepared)
{
    openMedia(QStringLiteral("clip.mp4"), 60, true);
    MediaWorkspace workspace(model.get());
    sizeContent(workspace, 1000, 620);
    auto* status = workspace.findChild<MediaPreparationStatus*>();
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isVisibleTo(&workspace));

    // Set before start(), so that the session stays in its preparation until hold is released.
    flow->outcome = ScriptedTranslationFlow::Outcome::hangs;
    model->start();
    ASSERT_EQ(model->state(), State::preparing);
    EXPECT_TRUE(status->isVisibleTo(&workspace));
    auto* text = find<KitLabel>(status, QStringLiteral("media-preparation-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Preparing video…"));
    EXPECT_EQ(status->accessibleName(), QStringLiteral("Preparing video…"));
    // The file can't be changed during preparation, but the way back stays open.
    EXPECT_FALSE(workspace.findChild<QWidget*>(QStringLiteral("media-choose-file"))->isEnabled());
    EXPECT_TRUE(workspace.findChild<QWidget*>(QStringLiteral("media-back"))->isEnabled());
    screenshotsInLightAndDark(workspace, *source, QStringLiteral("media-workspace-preparing"),
                              [](bool dark) { return pageBackground(dark); });

    // Lets the held flow go on; the model reaches running only as events are served, hence the
    // wait.
    flow->hold.release();
    ASSERT_TRUE(serveUntil([this] { return model->state() == State::running; }));
    EXPECT_FALSE(status->isVisibleTo(&workspace));
}

TEST_F(MediaWorkspaceTest, TheModelsMessageIsShownAsPlainText)
{
    // The name looks like markup, and a label that guessed its format could render it as rich
    // text. The tags are left unclosed because a closing tag contains a slash, which would split
    // the path.
    openMedia(QStringLiteral("<b>clip<i>.mp4"), 60, true);
    MediaWorkspace workspace(model.get());
    sizeContent(workspace, 1000, 620);
    QWidget* row = workspace.findChild<QWidget*>(QStringLiteral("media-message-row"));
    EXPECT_FALSE(row->isVisibleTo(&workspace));
    auto* name = workspace.findChild<QLabel*>(QStringLiteral("media-file-name"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("<b>clip<i>.mp4"));

    // With the target equal to the source, start() leaves a message on the model, which gives the
    // row something to show.
    model->setTarget(model->source());
    model->start();
    ASSERT_TRUE(model->message().has_value());
    EXPECT_TRUE(row->isVisibleTo(&workspace));
    auto* message = workspace.findChild<QLabel*>(QStringLiteral("media-message"));
    EXPECT_EQ(message->text(), *model->message());
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    // The user can select the message's text with the mouse, for instance to copy it.
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
}

} // namespace
