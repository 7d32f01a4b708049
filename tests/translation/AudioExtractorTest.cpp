/*
 * Checks how media files are described and how one audio track is converted, using a short video
 * made by FFmpeg and small text files that pose as media. The video is made once for a suite and
 * only read by the tests, which write their own files beside it or into a folder of their own.
 * Where a file or stream must be refused, the tests look for the kind of MediaPlaybackError that
 * is thrown.
 */
#include "translation/AudioExtractor.h"

#include "support/AwaitTask.h"
#include "support/MediaFixtures.h"
#include "support/MediaProbe.h"
#include "translation/MediaAudioTrack.h"
#include "translation/MediaPlaybackError.h"
#include "translation/PlaybackAudioConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AudioExtractorTest : public ::testing::Test
{
protected:
    // Runs once for each suite, so again for the refusal tests that derive from this class. The
    // static members can serve both because suites run one after the other and each teardown
    // deletes its folder.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        // Spaces and a colon in the name let the tests that open the video cover such paths too.
        video = folder->filePath(QStringLiteral("two tones: film.mkv"));
        ASSERT_TRUE(makeTwoToneVideo(video));
        // A plain name that a concat list may name even in FFmpeg's safe mode.
        ASSERT_TRUE(QFile::copy(video, folder->filePath(QStringLiteral("film.mkv"))));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static QString write(const QString& name, const QByteArray& content)
    {
        const QString path = folder->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString video;
};

TEST_F(AudioExtractorTest, ReadsTheMediaInformation)
{
    const MediaInfo info = AudioExtractor::readMediaInfo(video);
    EXPECT_NEAR(info.duration, 3.0, 0.1);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_EQ(info.videoSize, QSize(160, 120));
    EXPECT_EQ(info.rotation, 0);
    EXPECT_EQ(info.sampleAspectRatio, 1);
    ASSERT_EQ(info.audioStreams.size(), 2u);
    // Indices count all streams of the file. The video stream is 0, so the audio streams are 1 and
    // 2.
    EXPECT_EQ(info.audioStreams[0].index, 1);
    EXPECT_EQ(info.audioStreams[0].codecName, QStringLiteral("aac"));
    EXPECT_EQ(info.audioStreams[0].language, QStringLiteral("eng"));
    EXPECT_EQ(info.audioStreams[1].index, 2);
    EXPECT_EQ(info.audioStreams[1].codecName, QStringLiteral("opus"));
    EXPECT_TRUE(info.audioStreams[1].extractable);
    EXPECT_EQ(info.defaultAudioStreamIndex, 1);

    // With Opus listed as needing conversion, the second track is marked and the AAC track is not.
    // A track's id is its stream index (2), while its number counts audio tracks from 0 (1).
    const std::vector<MediaAudioTrack> tracks = MediaAudioTrack::tracks(info, {QStringLiteral("opus")});
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[1].id, 2);
    EXPECT_EQ(tracks[1].audioTrackNumber, 1);
    EXPECT_TRUE(tracks[1].needsPlaybackAudioConversion);
    EXPECT_FALSE(tracks[0].needsPlaybackAudioConversion);
    // The player's own ids are matched by position: track number 1 takes the second id, 9. With a
    // single id for two tracks there is none to take.
    EXPECT_EQ(tracks[1].playbackTrackID({7, 9}, tracks), 9);
    EXPECT_EQ(tracks[1].playbackTrackID({7}, tracks), std::nullopt);
}

TEST_F(AudioExtractorTest, ReadsTheRotationOfTheDisplayMatrix)
{
    const QString rotated = folder->filePath(QStringLiteral("rotated.mp4"));
    // Only the video stream is mapped, which is why no audio streams and a default index of -1 are
    // expected below.
    ASSERT_TRUE(
        runFfmpeg({QStringLiteral("-i"), video, QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-c"),
                   QStringLiteral("copy"), QStringLiteral("-metadata:s:v"), QStringLiteral("rotate=90"), rotated}));
    const MediaInfo info = AudioExtractor::readMediaInfo(rotated);
    // Either direction of turn passes, 90 as well as -90.
    EXPECT_EQ(std::abs(info.rotation), 90);
    EXPECT_TRUE(info.audioStreams.empty());
    EXPECT_EQ(info.defaultAudioStreamIndex, -1);
}

struct RefusedFile
{
    const char* name;
    const char* fileName;
    const char* content;
};

class AudioExtractorRefusalTest : public AudioExtractorTest, public ::testing::WithParamInterface<RefusedFile>
{
};

// Lists that name other files or addresses must never be followed.
TEST_P(AudioExtractorRefusalTest, IsUnreadable)
{
    const QString path = write(QString::fromUtf8(GetParam().fileName), GetParam().content);
    try {
        AudioExtractor::readMediaInfo(path);
        // Reached only when the file was accepted, which is the failure this test looks for.
        ADD_FAILURE() << "read";
    } catch (const MediaPlaybackError& error) {
        EXPECT_EQ(error.kind, MediaPlaybackError::Kind::unreadable);
        EXPECT_EQ(error.description(), QStringLiteral("Unable to open this media file."));
    }
}

// The ffconcat list names the plain copy that lies beside it, so following the list would find a
// real film and the read would succeed. The web addresses point at this machine, and the last case
// is no list at all.
INSTANTIATE_TEST_SUITE_P(
    Lists, AudioExtractorRefusalTest,
    ::testing::Values(RefusedFile{"ffconcat", "list.ffconcat", "ffconcat version 1.0\nfile 'film.mkv'\n"},
                      RefusedFile{"m3u", "list.m3u", "#EXTM3U\n#EXTINF:3,\nhttp://127.0.0.1:9/film.mkv\n"},
                      RefusedFile{"hls", "live.m3u8",
                                  "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\nhttp://127.0.0.1:9/a.ts\n"
                                  "#EXT-X-ENDLIST\n"},
                      RefusedFile{"notMedia", "notes.txt", "just some words\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioExtractorTest, GetMediaInfoRunsOffTheUIThread)
{
    const MediaInfo info = awaitTask(AudioExtractor::getMediaInfo(video));
    EXPECT_TRUE(info.hasVideo);
}

TEST_F(AudioExtractorTest, ConvertsATrackToAnOwnerOnlyFlacFile)
{
    QTemporaryDir target;
    // Stream 2 is the Opus track, so a real conversion takes place.
    const QString path = PlaybackAudioConverter::convert(video, 2, target.path());
    EXPECT_EQ(QFileInfo(path).dir().path(), target.path());
    // In Qt's permission flags 0x0070 are the group's bits and 0x0007 those of others; none of
    // them may be set.
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0) << "owner-only";
    const QMap<QString, QString> stream = probeAudioStream(path);
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")), QStringLiteral("flac"));
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")), QStringLiteral("48000"));
    EXPECT_TRUE(decodesCleanly(path));
}

TEST_F(AudioExtractorTest, AStreamThatIsNoAudioLeavesNoFile)
{
    QTemporaryDir target;
    // Stream 0 is the video, 7 lies beyond the last stream, and -1 is what the media information
    // gives when there is no audio.
    for (const int stream : {0, 7, -1}) {
        try {
            PlaybackAudioConverter::convert(video, stream, target.path());
            ADD_FAILURE() << stream;
        } catch (const MediaPlaybackError& error) {
            EXPECT_EQ(error.kind, MediaPlaybackError::Kind::audioTrack);
        }
    }
    // Checked after all three attempts, so a file left by any one of them shows.
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}

} // namespace
