/*
 * Plays a generated two-tone video through the local player on real libvlc and checks what is
 * heard and drawn. While it plays, a parec process records the monitor of the sound sink named
 * test, and the pitch worked out from zero crossings is compared with the tone of the selected
 * track. The same run checks that a converted track is reused when it is selected again and that
 * its file is gone after close. It needs a sound server with that sink, the parec program and a
 * platform that can expose a window.
 */
#include "translation/LocalMediaPlayer.h"

#include "core/Clock.h"
#include "platform/linux/LibVlcMediaEngine.h"
#include "support/AwaitTask.h"
#include "support/MediaFixtures.h"
#include "translation/AudioExtractor.h"
#include "translation/MediaAudioTrack.h"
#include "translation/PlaybackAudioConverter.h"
#include "translation/VideoFrameSink.h"
#include "ui/translation/VideoView.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Used both for the rate parec is asked for and for the block length in loudFrequency; the
// computed pitch is right only while the two agree.
constexpr int monitorRate = 16000;

// Records the null sink's monitor as 16 kHz mono PCM.
class MonitorRecording
{
public:
    MonitorRecording()
    {
        // Raw s16le with one channel means two bytes a sample and no header, which is what lets
        // samples() copy the bytes straight into 16-bit integers.
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("-d"), QStringLiteral("test.monitor"), QStringLiteral("--format=s16le"),
                         QStringLiteral("--rate=%1").arg(monitorRate), QStringLiteral("--channels=1"),
                         QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
        m_process.waitForStarted(5000);
    }
    ~MonitorRecording()
    {
        // parec records until it is ended, so it is killed, then waited for so that the QProcess
        // is not destroyed while its program still runs.
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    std::vector<std::int16_t> samples()
    {
        // Output is appended, so each call returns the whole recording so far, not just the new
        // part. A read may end in the middle of a sample: 3201 bytes give 1600 samples, and the
        // odd byte stays in m_data until its other half arrives.
        m_data += m_process.readAllStandardOutput();
        std::vector<std::int16_t> pcm(static_cast<size_t>(m_data.size()) / 2);
        if (!pcm.empty()) {
            std::memcpy(pcm.data(), m_data.constData(), pcm.size() * 2);
        }
        return pcm;
    }

private:
    QProcess m_process;
    QByteArray m_data;
};

// The frequency of the loud parts of a recording, from zero crossings in 100 ms blocks: the median
// of the loud blocks, since the monitor is silent before the sound arrives and a block that holds
// its start counts too few crossings. 0 when fewer than five blocks were loud.
double loudFrequency(const std::vector<std::int16_t>& pcm, QList<double>* blockFrequencies = nullptr)
{
    constexpr size_t block = monitorRate / 10;
    std::vector<double> frequencies;
    for (size_t start = 0; start + block <= pcm.size(); start += block) {
        int peak = 0;
        int crossings = 0;
        for (size_t i = start; i < start + block; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
            // Zero counts as positive, and the first sample of a block is not compared with the
            // block before it.
            if (i > start && (pcm[i - 1] < 0) != (pcm[i] < 0)) {
                ++crossings;
            }
        }
        if (peak > 1000) {
            // A tone crosses zero twice a cycle, so 176 crossings in 0.1 s make 88 cycles and 880
            // Hz. One crossing more or less shifts a block by 5 Hz.
            frequencies.push_back(crossings / 2.0 / 0.1);
        }
    }
    // Copied before the early return and before nth_element reorders the vector, so a failing test
    // can print the blocks in the order they were heard, even when too few were loud.
    if (blockFrequencies) {
        *blockFrequencies = QList<double>(frequencies.begin(), frequencies.end());
    }
    if (frequencies.size() < 5) {
        return 0;
    }
    std::nth_element(frequencies.begin(), frequencies.begin() + frequencies.size() / 2, frequencies.end());
    return frequencies[frequencies.size() / 2];
}

TEST(LocalMediaPlayerLibVlcTest, PlaysAConvertedTrackAndDrawsFrames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = folder.filePath(QStringLiteral("two tones.mkv"));
    ASSERT_TRUE(makeTwoToneVideo(video, 8));
    const MediaInfo info = awaitTask(AudioExtractor::getMediaInfo(video));
    const std::vector<MediaAudioTrack> tracks = MediaAudioTrack::tracks(info, {QStringLiteral("opus")});
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_TRUE(tracks[1].needsPlaybackAudioConversion);

    int conversions = 0;
    // The real converter is wrapped only to count its calls; the count must still be 1 after the
    // second selection.
    LocalMediaPlayer player(LibVlcMediaEngine::factory(), Clock::system(),
                            [&conversions](const QString& file, int stream, const QString& target) {
                                ++conversions;
                                return PlaybackAudioConverter::prepare(file, stream, target);
                            });
    VideoView view(player.videoSink());
    view.resize(320, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    awaitTask(player.open(QUrl::fromLocalFile(video), info));
    awaitTask(player.selectAudioTrack(tracks[1], tracks, 0));
    EXPECT_EQ(conversions, 1);
    ASSERT_TRUE(player.companions().contains(2));
    // A copy, so that its id and file path can still be compared after the second selection and
    // after close.
    const LocalMediaPlayer::Companion companion = player.companions().value(2);
    EXPECT_GE(companion.id, 0);
    EXPECT_TRUE(QFile::exists(companion.file));
    // In Qt's permission bits the two low hex digits belong to group and others, so the mask must
    // leave nothing.
    EXPECT_EQ(QFile::permissions(companion.file) & 0x0077, 0) << "owner-only";
    EXPECT_EQ(player.engine()->currentAudioTrack(), companion.id);
    EXPECT_FALSE(player.isPlaying());

    {
        MonitorRecording recording;
        player.setVolume(1.0);
        player.play();
        QElapsedTimer listening;
        listening.start();
        double frequency = 0;
        // The monitor's data starts a second or two after playback does.
        while (listening.elapsed() < 5000) {
            QTest::qWait(100);
            const std::vector<std::int16_t> pcm = recording.samples();
            frequency = loudFrequency(pcm);
            // A frequency above 0 needs five loud blocks, half a second of sound. Listening for at
            // least 3.5 s gives the median more blocks to work with.
            if (frequency > 0 && listening.elapsed() > 3500) {
                break;
            }
        }
        QList<double> blocks;
        loudFrequency(recording.samples(), &blocks);
        // The margin of 44 Hz is five percent: 836 to 924 Hz passes.
        EXPECT_NEAR(frequency, 880.0, 44.0) << QDebug::toString(blocks).toStdString();
        player.pause();
    }
    const QImage frame = player.videoSink()->latestFrame();
    EXPECT_EQ(frame.size(), QSize(160, 120));
    view.grab().save(QDir::temp().filePath(QStringLiteral("quibrel-media-player.png")));

    // Selecting it again makes the attached companion current again: no conversion, no new input.
    awaitTask(player.selectAudioTrack(tracks[1], tracks, 1.0));
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(player.companions().value(2).id, companion.id);
    EXPECT_EQ(player.engine()->currentAudioTrack(), companion.id);

    player.close();
    EXPECT_FALSE(QFile::exists(companion.file));
}

} // namespace
