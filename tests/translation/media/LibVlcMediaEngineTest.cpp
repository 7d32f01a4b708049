// The engine opens libvlc with its first engine, not when its factory is made; a libvlc that cannot be
// opened leaves engines whose media fails as media libvlc cannot play. This program links no libvlc.
#include "platform/linux/LibVlcMediaEngine.h"

#include "core/Clock.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "translation/AudioExtractor.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/MediaAudioTrack.h"
#include "translation/MediaPlaybackError.h"
#include "translation/PlaybackAudioConverter.h"
#include "ui/translation/VideoView.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

bool libvlcMapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// A soname no system has: the engines' libvlc cannot be opened.
constexpr const char* missingVlc = "libquibrel-missing-vlc.so.5";

QStringList vlcWarnings(const LogCapture& log)
{
    return log.messages(QStringLiteral("app.quibrel.platform.vlc"));
}

TEST(LibVlcMediaEngineTest, MakingTheFactoryOpensNoLibvlcAndItsFirstEngineDoes)
{
    if (libvlcMapped("libvlc.so")) {
        GTEST_SKIP() << "an earlier test of this process opened libvlc";
    }
    const MediaEngineFactory engines = LibVlcMediaEngine::factory();
    EXPECT_FALSE(libvlcMapped("libvlc.so"));
    EXPECT_FALSE(libvlcMapped("libvlccore.so"));

    const std::shared_ptr<MediaEngine> engine = engines();
    EXPECT_TRUE(libvlcMapped("libvlc.so.5"));
    EXPECT_TRUE(libvlcMapped("libvlccore.so"));
    EXPECT_EQ(engine->state(), MediaEngine::stateStopped);
    EXPECT_TRUE(engine->audioTrackIDs().isEmpty());
}

TEST(LibVlcMediaEngineTest, WithoutLibvlcAPlayedMediaIsInErrorUntilStoppedAndOneWarningNamesTheLibrary)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = folder.filePath(QStringLiteral("tones.mkv"));
    ASSERT_TRUE(makeTwoToneVideo(video, 2));
    const LogCapture log;

    const MediaEngineFactory engines = LibVlcMediaEngine::factory(missingVlc);
    EXPECT_TRUE(vlcWarnings(log).isEmpty()) << "making the factory opened libvlc";
    const std::shared_ptr<MediaEngine> engine = engines();
    const std::shared_ptr<MediaEngine> second = engines();
    const QStringList warnings = vlcWarnings(log);
    ASSERT_EQ(warnings.size(), 1) << "one line for the factory, not one per engine";
    EXPECT_TRUE(warnings.front().contains(QLatin1StringView(missingVlc))) << warnings.front().toStdString();

    engine->setMedia(QUrl::fromLocalFile(video));
    engine->addMediaOption(QStringLiteral(":no-video-title-show"));
    engine->parseMedia(0, 5000);
    EXPECT_TRUE(engine->hasMedia());
    EXPECT_NE(engine->parseStatus(), 0) << "a parse wait would not end";
    EXPECT_EQ(engine->state(), MediaEngine::stateStopped) << "nothing fails before it is played";

    QSignalSpy changes(engine.get(), &MediaEngine::stateChanged);
    engine->play();
    EXPECT_EQ(engine->state(), MediaEngine::stateError);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_FALSE(engine->willPlay());
    EXPECT_FALSE(engine->hasVideoOutput());
    EXPECT_LT(engine->time(), 0);
    EXPECT_EQ(engine->addExtraAudioInput(QUrl::fromLocalFile(video), true), -1);
    ASSERT_TRUE(changes.wait(2000));
    EXPECT_EQ(changes.count(), 1);

    // Stopped, it rests as a stopped player does (a retired engine must come to rest); played again, it
    // fails again.
    engine->stop();
    EXPECT_EQ(engine->state(), MediaEngine::stateStopped);
    engine->play();
    EXPECT_EQ(engine->state(), MediaEngine::stateError);
    engine->clearMedia();
    EXPECT_FALSE(engine->hasMedia());
    EXPECT_EQ(engine->state(), MediaEngine::stateStopped);
    engine->play();
    EXPECT_EQ(engine->state(), MediaEngine::stateStopped) << "no media, nothing to fail";
    EXPECT_EQ(second->state(), MediaEngine::stateStopped);
}

// The media player over engines without libvlc: the file opens (a failed parse is no error), and
// playing it fails as a video libvlc cannot play, both when a track is selected and when it is played.
TEST(LibVlcMediaEngineTest, WithoutLibvlcTheMediaPlayerFailsAsForAnUnsupportedVideo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = folder.filePath(QStringLiteral("tones.mkv"));
    ASSERT_TRUE(makeTwoToneVideo(video, 2));
    const MediaInfo info = awaitTask(AudioExtractor::getMediaInfo(video));
    const std::vector<MediaAudioTrack> tracks = MediaAudioTrack::tracks(info, {QStringLiteral("opus")});
    ASSERT_FALSE(tracks.empty());

    const LogCapture log;
    LocalMediaPlayer player(LibVlcMediaEngine::factory(missingVlc), Clock::system(), &PlaybackAudioConverter::prepare);
    std::optional<MediaPlaybackError::Kind> failure;
    player.onFailure = [&failure](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const MediaPlaybackError& playback) {
            failure = playback.kind;
        } catch (...) {
        }
    };
    VideoView view(player.videoSink());
    view.resize(320, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    awaitTask(player.open(QUrl::fromLocalFile(video), info));
    try {
        awaitTask(player.selectAudioTrack(tracks.front(), tracks, 0));
        FAIL() << "a track was selected without libvlc";
    } catch (const MediaPlaybackError& error) {
        EXPECT_EQ(error.kind, MediaPlaybackError::Kind::unsupportedVideo);
    }
    EXPECT_FALSE(player.isPlaying());
    failure.reset();

    // Opened again and played: the engine's error reaches the player as a playback failure.
    awaitTask(player.open(QUrl::fromLocalFile(video), info));
    player.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 5000));
    EXPECT_EQ(*failure, MediaPlaybackError::Kind::unsupportedVideo);
    EXPECT_FALSE(player.isPlaying());
    player.close();
    EXPECT_EQ(vlcWarnings(log).size(), 1);
}

} // namespace
