/*
 * Follows the onboarding film from the arithmetic of its cues to real playback. The FilmFixture
 * tests run LocalOnboardingFilm and OnboardingFilmPreview on a fake engine and a virtual clock: a
 * test changes the engine, the source or the application state, then calls pass() so that the
 * film's observer can notice, then reads signals, pixels or the log. The file tests inspect the
 * built film and poster with ffprobe and ffmpeg and install them into a temporary folder. The last
 * fixture uses libvlc and the system clock, so its waits take real time.
 */
#include "platform/linux/LibVlcMediaEngine.h"
#include "support/FakeMediaEngine.h"
#include "support/KitFixture.h"
#include "support/LogCapture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "translation/VideoFrameSink.h"
#include "ui/onboarding/LocalOnboardingFilm.h"
#include "ui/onboarding/OnboardingFilmFiles.h"
#include "ui/onboarding/OnboardingFilmPreview.h"
#include "ui/onboarding/OnboardingFilmScene.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A playback time and the cue that belongs to it.
struct CueCase
{
    double seconds;
    int cue;
};

// GoogleTest finds this by argument type when it names a parameter. Seventeen digits keep the two
// times around the cut apart; the default six would print both as 2.06667.
void PrintTo(const CueCase& c, std::ostream* out)
{
    *out << std::setprecision(17) << c.seconds << " s";
}

class FilmCueTest : public ::testing::TestWithParam<CueCase>
{
};

TEST_P(FilmCueTest, CueChangesAtTheSecondShot)
{
    EXPECT_EQ(LocalOnboardingFilm::cueFor(GetParam().seconds), GetParam().cue);
}

// The cut lies at 62 / 30 s, that is 2.0666... without end. The third and fourth times sit just
// below it and the fifth just above, so a comparison that rounded to milliseconds would fail here.
INSTANTIATE_TEST_SUITE_P(Times, FilmCueTest,
                         ::testing::Values(CueCase{0, 0}, CueCase{0.05, 0}, CueCase{2.0666, 0},
                                           CueCase{2.066666666666666, 0}, CueCase{2.066666666666667, 1},
                                           CueCase{3.99, 1}));

// The cue an owner of the film sees: the start's 0 until cueChanged publishes another.
int seenCue(const QSignalSpy& published)
{
    // Takes the latest emission, not the largest: after 1 and then 0 the owner sees 0.
    return published.isEmpty() ? 0 : published.back().at(0).toInt();
}

// The kit environment for reduce motion, a virtual clock for the film's observer and the engines,
// and an application that counts as active.
class FilmFixture : public KitFixture
{
protected:
    FilmFixture() { setApplicationActive(true); }

    static void setApplicationActive(bool active)
    {
        // Emitting the signal reaches whatever is connected to it but does not change what
        // qGuiApp->applicationState() returns.
        emit qGuiApp->applicationStateChanged(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
    }

    // Lets the virtual time pass in observer ticks.
    void pass(Clock::Duration duration)
    {
        // Moves on by whole ticks and rounds up, so a duration between two ticks passes the later
        // one.
        for (Clock::Duration gone{0}; gone < duration; gone += LocalOnboardingFilm::observerInterval) {
            clock->advance(LocalOnboardingFilm::observerInterval);
        }
    }

    static QString film()
    {
        const QString file = OnboardingFilmFiles::film();
        // EXPECT, as an ASSERT cannot be used in a function that returns a value. A test goes on
        // with the empty path after the failure is recorded.
        EXPECT_FALSE(file.isEmpty()) << "the build made no film";
        return file;
    }

    // The script describes an hour of film without sound, far longer than the virtual seconds a
    // test lets pass, so the fake does not come to its end meanwhile.
    FakeMediaEngineFactory engines{clock, [] {
                                       FakeMediaEngine::Script script;
                                       script.durationMilliseconds = 3'600'000;
                                       script.hasAudio = false;
                                       return script;
                                   }()};
};

TEST_F(FilmFixture, PlaysTheFilmSilentlyRepeatingIntoItsOwnSink)
{
    LocalOnboardingFilm playback(engines.factory(), clock, film());
    // The engine exists as soon as the film is constructed; play() is not needed to create it.
    FakeMediaEngine* engine = engines.last();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->media, QUrl::fromLocalFile(film()));
    EXPECT_TRUE(engine->options.contains(QStringLiteral(":no-audio")));
    EXPECT_TRUE(engine->options.contains(QStringLiteral(":input-repeat=65535")));
    EXPECT_TRUE(engine->options.contains(QStringLiteral(":no-disable-screensaver")));
    // The cast brings both sides to the same base type, so the comparison asks whether they are
    // one object.
    EXPECT_EQ(engine->surface.get(), static_cast<MediaVideoSurface*>(playback.sink()));
    EXPECT_EQ(engine->plays, 0) << "the film waits for its view";
}

TEST_F(FilmFixture, CueFollowsThePlaybackTimeAndIsPublishedOnlyOnChange)
{
    LocalOnboardingFilm playback(engines.factory(), clock, film());
    QSignalSpy published(&playback, &LocalOnboardingFilm::cueChanged);
    FakeMediaEngine* engine = engines.last();
    // Playback starts at the opening, whose cue 0 owners already assume, so the first second must
    // stay silent.
    playback.play();
    pass(1s);
    EXPECT_EQ(published.count(), 0) << "the start value is not published";

    // Ten observer ticks in the second half publish once.
    engine->forceTime(2100);
    // 2.1 s lies past the cut at about 2.07 s. The first tick finds cue 1 and the later ones find
    // it unchanged.
    pass(1s);
    // ASSERT, because the next line reads the first emission and there must be one.
    ASSERT_EQ(published.count(), 1);
    EXPECT_EQ(published.at(0).at(0).toInt(), 1);

    // The loop wraps: 0.05 s into the next loop is the opening again.
    engine->forceTime(50);
    // A single tick is enough to notice the jump back.
    clock->advance(LocalOnboardingFilm::observerInterval);
    ASSERT_EQ(published.count(), 2);
    EXPECT_EQ(published.at(1).at(0).toInt(), 0);
}

TEST_F(FilmFixture, APausedFilmKeepsItsCueAndALateTickAfterItIsGoneDoesNothing)
{
    // Held by pointer so that the film can be destroyed in the middle of the test.
    auto playback = std::make_unique<LocalOnboardingFilm>(engines.factory(), clock, film());
    QSignalSpy published(playback.get(), &LocalOnboardingFilm::cueChanged);
    FakeMediaEngine* engine = engines.last();
    playback->play();
    engine->forceTime(3000);
    pass(200ms);
    ASSERT_EQ(seenCue(published), 1);
    // Pausing must neither reset the cue to 0 nor publish it again, although a further second goes
    // by.
    playback->pause();
    pass(1s);
    EXPECT_EQ(seenCue(published), 1);
    EXPECT_EQ(published.count(), 1);
    // At least one pause has to reach the engine; repeated ones are allowed.
    EXPECT_GE(engine->pauses, 1);

    playback.reset();
    EXPECT_EQ(clock->pendingSleepers(), 0) << "the observer ends with the film";
    // Runs past the times of further ticks: nothing may still call into the destroyed film.
    clock->advance(1s);
}

TEST_F(FilmFixture, WithoutTheFilmFileThereIsNoEngineAndTheCueStaysZero)
{
    // The folder is new and empty, so the path names a file that surely does not exist.
    const QTemporaryDir folder;
    LocalOnboardingFilm playback(engines.factory(), clock, folder.filePath(QStringLiteral("missing.mp4")));
    QSignalSpy published(&playback, &LocalOnboardingFilm::cueChanged);
    playback.play();
    pass(3s);
    // The factory must not even be asked for an engine when there is nothing to play.
    EXPECT_TRUE(engines.engines.empty());
    EXPECT_EQ(published.count(), 0) << "the cue stays at the start's 0";
    // No observer may be waiting either, even though play() was called.
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

TEST_F(FilmFixture, AnEngineThatFailsToStartLogsOneLineAndLeavesThePoster)
{
    // Set up before the preview, so that lines logged during its construction are caught too.
    const LogCapture log;
    // The script has to be changed before the preview is made, since it applies to the engine
    // created then.
    engines.script.failsToPlay = true;
    OnboardingFilmPreview preview(engines.factory(), clock, nullptr, film());
    setApplicationActive(true);
    preview.resize(320, 180);
    preview.show();
    pass(500ms);
    FakeMediaEngine* engine = engines.last();
    ASSERT_EQ(engine->state(), MediaEngine::stateError);
    // Two more notifications in the same error state; the log must still hold a single line
    // afterwards.
    engine->notify();
    engine->notify();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.messages(QStringLiteral("app.quibrel.onboarding.film")).size(), 1);
    const QImage shot = preview.grab().toImage();
    const QImage poster =
        OnboardingFilmScene::frame(0).scaled(320, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The view is exactly half the poster's size, so the same point can be compared. The tolerance
    // covers differences between the two ways of scaling.
    EXPECT_TRUE(pixelNear(shot, 40, 20, poster.pixelColor(40, 20), 8));
}

// Sends a picture to the surface the engine draws on, as its video thread would, and waits for it.
void present(FakeMediaEngine& engine, const QColor& color)
{
    // A plain colour can be recognised at any scale and told from the poster.
    QImage frame(OnboardingFilmScene::size, QImage::Format_RGB32);
    frame.fill(color);
    engine.surface->presentFrame(frame);
    // Lets work queued by the new frame run before the caller looks at the widget.
    QCoreApplication::processEvents();
}

TEST_F(FilmFixture, PlaysOnlyWhileShownActiveAndWithoutReduceMotion)
{
    OnboardingFilmPreview preview(engines.factory(), clock, nullptr, film());
    setApplicationActive(true);
    preview.resize(320, 180);
    preview.show();
    FakeMediaEngine* engine = engines.last();
    // Passes time before asking, because the preview's reaction may need the clock and the
    // engine's state would otherwise be read too early.
    const auto playing = [&] {
        pass(200ms);
        return engine->isPlaying();
    };
    // The middle of the 320 by 180 view shows the red frame while the film is visible, and the
    // poster otherwise.
    const auto filmShown = [&] {
        const QImage shot = preview.grab().toImage();
        return pixelNear(shot, 160, 90, Qt::red, 2);
    };
    EXPECT_TRUE(playing());
    present(*engine, Qt::red);
    EXPECT_TRUE(filmShown());

    source->setReduceMotion(true);
    EXPECT_FALSE(playing());
    EXPECT_FALSE(filmShown()) << "reduce motion shows the poster alone";
    // No new frame is presented from here on, so the red seen next has to be the last frame, kept
    // while the poster covered it.
    source->setReduceMotion(false);
    EXPECT_TRUE(playing());
    EXPECT_TRUE(filmShown());

    // An inactive application has the same two effects as reduce motion: the engine stops and the
    // poster comes back.
    setApplicationActive(false);
    EXPECT_FALSE(playing());
    EXPECT_FALSE(filmShown());
    setApplicationActive(true);
    EXPECT_TRUE(playing());

    // Hiding and showing the widget must pause and resume by itself, with no change of the
    // application's state.
    preview.hide();
    EXPECT_FALSE(playing());
    preview.show();
    EXPECT_TRUE(playing());

    // Reactivating under reduce motion keeps the film paused.
    source->setReduceMotion(true);
    // The conditions have to hold together; becoming active again must not outweigh reduce motion.
    setApplicationActive(false);
    setApplicationActive(true);
    EXPECT_FALSE(playing());
}

TEST_F(FilmFixture, ForwardsTheFilmsCueToItsOwner)
{
    OnboardingFilmPreview preview(engines.factory(), clock, nullptr, film());
    QSignalSpy forwarded(&preview, &OnboardingFilmPreview::cueChanged);
    preview.resize(320, 180);
    preview.show();
    pass(200ms);
    // The jump goes past the cut, and of the three ticks that follow only one may bring a signal
    // to the preview's owner.
    engines.last()->forceTime(2500);
    pass(300ms);
    ASSERT_EQ(forwarded.count(), 1);
    EXPECT_EQ(forwarded.at(0).at(0).toInt(), 1);
}

TEST_F(FilmFixture, WithoutTheFilmFileThePreviewShowsThePosterQuietly)
{
    const LogCapture log;
    const QTemporaryDir folder;
    OnboardingFilmPreview preview(engines.factory(), clock, nullptr, folder.filePath(QStringLiteral("none.mp4")));
    QSignalSpy published(&preview, &OnboardingFilmPreview::cueChanged);
    // Wider than the poster: it fills the width and is cropped above and below.
    preview.resize(400, 150);
    preview.show();
    pass(3s);
    EXPECT_EQ(published.count(), 0) << "the cue stays at the start's 0";
    EXPECT_TRUE(engines.engines.empty());
    // A missing file is an expected state and logs nothing, unlike an engine that fails to start.
    EXPECT_TRUE(log.messages(QStringLiteral("app.quibrel.onboarding.film")).isEmpty());
    const QImage shot = takeScreenshot(preview, QStringLiteral("onboarding-film-preview-poster"), Qt::black);
    // The poster's centre lands on the view's centre, 400 / 640 scaled.
    const QImage poster = OnboardingFilmScene::frame(0);
    for (const QPoint at : {QPoint(200, 75), QPoint(20, 10), QPoint(380, 10)}) {
        // Maps a view point back to the poster around the common centre, at 640 / 400 = 1.6 poster
        // pixels per view pixel. (20, 10) is (-180, -65) from the centre, times 1.6 is (-288,
        // -104), which gives (32, 76). The view shows 150 * 1.6 = 240 of the 360 rows, so 60 are
        // cut off above and below.
        const QPointF from = QPointF(320, 180) + (QPointF(at) - QPointF(200, 75)) * (640.0 / 400.0);
        EXPECT_TRUE(pixelNear(shot, at.x(), at.y(), poster.pixelColor(from.toPoint()), 12)) << at.x() << "," << at.y();
    }
}

// What ffprobe says of the film's streams.
QJsonArray probeStreams(const QString& film)
{
    QProcess probe;
    // `-count_frames` makes ffprobe decode the stream and report nb_read_frames, so the number is
    // counted and not taken from the header.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), film});
    EXPECT_TRUE(probe.waitForFinished(60'000));
    // Output that is not JSON ends as an empty array, which the caller's check of the stream count
    // then rejects.
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
}

// Frame `index` of the film, decoded by ffmpeg.
QImage decodedFrame(const QString& film, int index)
{
    QProcess decode;
    // The select filter lets through only the frame with number `index`. The comma is escaped
    // because it would otherwise separate two filters. The picture comes back as a PNG on standard
    // output, so no temporary file is needed.
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), film, QStringLiteral("-vf"),
                  QStringLiteral("select=eq(n\\,%1)").arg(index), QStringLiteral("-frames:v"), QStringLiteral("1"),
                  QStringLiteral("-f"), QStringLiteral("image2pipe"), QStringLiteral("-vcodec"), QStringLiteral("png"),
                  QStringLiteral("-")});
    EXPECT_TRUE(decode.waitForFinished(60'000));
    // A failed decode gives a null image. The fixed format drops the alpha and matches the one the
    // art is compared in.
    return QImage::fromData(decode.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures of one size, per channel, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    // Both pictures must have the same size, as the loops follow `a`. A difference of 2 in every
    // channel of every pixel gives 2.0; one channel off by 30 throughout gives 10.0.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // 3.0 averages over the channels and keeps the division in floating point. An empty `a` gives
    // 0 / 0, a NaN that fails the comparisons made with it.
    return sum / (3.0 * a.width() * a.height());
}

TEST(OnboardingFilmFileTest, TheBuiltFilmIsFourSecondsOfSilentH264At30Fps)
{
    const QString film = OnboardingFilmFiles::film();
    ASSERT_FALSE(film.isEmpty());
    const QJsonArray streams = probeStreams(film);
    ASSERT_EQ(streams.size(), 1) << "one video stream and no audio";
    const QJsonObject video = streams.at(0).toObject();
    EXPECT_EQ(video.value(QStringLiteral("codec_type")).toString(), QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 640);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 360);
    EXPECT_EQ(video.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));
    // ffprobe writes the count as a string, so it is compared as one. 120 frames at 30 a second
    // make the four seconds.
    EXPECT_EQ(video.value(QStringLiteral("nb_read_frames")).toString(), QStringLiteral("120"));
}

TEST(OnboardingFilmFileTest, ThePosterIsFrameZeroOfTheFilmAndOfTheCurrentArt)
{
    // QImage's equality also looks at the format, so the loaded file is brought to RGB32 before
    // the exact comparison with the art.
    const QImage poster = QImage(OnboardingFilmFiles::poster()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(poster.size(), QSize(640, 360));
    // Made from the art this program links: a change to the art remakes it.
    EXPECT_EQ(poster, OnboardingFilmScene::frame(0));
    const QImage first = decodedFrame(OnboardingFilmFiles::film(), 0);
    ASSERT_EQ(first.size(), QSize(640, 360));
    // The film went through a lossy encoder, so its frames are held to a small mean difference
    // where the poster must match exactly.
    EXPECT_LT(meanDifference(poster, first), 2.0);
    // The second shot is a different picture, and the encoder kept it.
    const QImage second = decodedFrame(OnboardingFilmFiles::film(), OnboardingFilmScene::secondShotFrame);
    EXPECT_LT(meanDifference(OnboardingFilmScene::frame(OnboardingFilmScene::secondShotFrame), second), 2.0);
    // Guards the checks above: if both shots looked alike, a film that never changed could pass
    // them.
    EXPECT_GT(meanDifference(poster, second), 10.0);
}

TEST(OnboardingFilmFileTest, InstallingPlacesBothFilesWhereTheProgramLooks)
{
    const QTemporaryDir prefix;
    QProcess install;
    // Runs the install step of the build into an empty prefix, so whatever is found there was put
    // there by it.
    install.start(QStringLiteral(QUIBREL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QUIBREL_ONBOARDING_BUILD_FOLDER),
                   QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    // Asks for the search folders of a program that sits in the prefix's bin folder and takes the
    // first one, where it looks first.
    const QString installed = OnboardingFilmFiles::folders(prefix.filePath(QStringLiteral("bin"))).first();
    // Makes sure the files checked next are the installed ones and not those of the build.
    EXPECT_TRUE(installed.startsWith(prefix.path()));
    for (const char* name : {OnboardingFilmFiles::filmName, OnboardingFilmFiles::posterName}) {
        const QFileInfo file(QDir(installed).filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.isFile()) << file.filePath().toStdString();
        // Equal sizes show that the whole file was copied, not merely created.
        EXPECT_EQ(file.size(), QFileInfo(OnboardingFilmFiles::find(QString::fromLatin1(name))).size());
    }
}

// The real engine plays the built film in real time.
class OnboardingFilmLibVlcTest : public KitFixture
{
};

TEST_F(OnboardingFilmLibVlcTest, PlaysTheBuiltFilmLoopingWithItsCues)
{
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // With the system clock the ticks and the engine both run in real time, and the film and
    // poster paths are left at their defaults.
    OnboardingFilmPreview preview(LibVlcMediaEngine::factory(), Clock::system());
    QList<int> cues;
    // Collects the cues in order, so that both the change and the way back can be checked as one
    // list.
    QObject::connect(&preview, &OnboardingFilmPreview::cueChanged, [&cues](int cue) { cues.append(cue); });
    preview.resize(320, 180);
    preview.show();
    // Without the file there would be no engine, and the waits below would only run into their
    // time limits.
    ASSERT_TRUE(QFileInfo::exists(OnboardingFilmFiles::film()));
    // QTRY_* would only return from the test on a time-out, which GoogleTest does not see as a failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cues == QList<int>{1}; }, 4'000)) << "cues " << cues.size();

    // A frame of the playing film differs from the poster.
    const QImage poster =
        OnboardingFilmScene::frame(0).scaled(320, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Asked again and again, since the first decoded frames may come later than the cue.
            // Both pictures are brought to one format first.
            return meanDifference(preview.grab().toImage().convertToFormat(QImage::Format_RGB32),
                                  poster.convertToFormat(QImage::Format_RGB32)) > 10.0;
        },
        2'000));
    const QImage playing = takeScreenshot(preview, QStringLiteral("onboarding-film-preview-playing"), Qt::black)
                               .convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(meanDifference(playing, poster.convertToFormat(QImage::Format_RGB32)), 10.0);

    // The film starts again: the opening's cue comes back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cues.size() >= 2; }, 4'000)) << "cues " << cues.size();
    // The opening's cue follows about 4 - 2.07 = 1.93 s after the other one, within the wait. The
    // next change is another 2 s away, so the list holds just these two.
    EXPECT_EQ(cues, (QList<int>{1, 0}));
}

// On a system where libvlc cannot be opened the tour shows the film's poster: one line says libvlc is
// missing, one that the film could not be played, and nothing crashes.
TEST_F(OnboardingFilmLibVlcTest, WithoutLibvlcThePosterStays)
{
    const LogCapture log;
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Names a library that cannot be found, while the film and the poster are the real files, so
    // the failure can only come from opening libvlc.
    OnboardingFilmPreview preview(LibVlcMediaEngine::factory("libquibrel-missing-vlc.so.5"), Clock::system(), nullptr,
                                  OnboardingFilmFiles::film(), OnboardingFilmFiles::poster());
    QSignalSpy published(&preview, &OnboardingFilmPreview::cueChanged);
    preview.resize(320, 180);
    preview.show();
    ASSERT_TRUE(QFileInfo::exists(OnboardingFilmFiles::film()));
    // The film's own line is the sign that playing was tried and given up; the library's message
    // is read after it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !log.messages(QStringLiteral("app.quibrel.onboarding.film")).isEmpty(); }, 2'000));
    const QStringList missing = log.messages(QStringLiteral("app.quibrel.platform.vlc"));
    // The library may be reported missing once only, and the line has to name it.
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.front().contains(QStringLiteral("libquibrel-missing-vlc.so.5")));
    EXPECT_EQ(seenCue(published), 0);

    const QImage shot = takeScreenshot(preview, QStringLiteral("onboarding-film-preview-without-libvlc"), Qt::black)
                            .convertToFormat(QImage::Format_RGB32);
    const QImage poster =
        OnboardingFilmScene::frame(0).scaled(320, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The widget scales the poster itself, so a small mean difference is allowed; it stays well
    // under the 10.0 that marks a playing film.
    EXPECT_LT(meanDifference(shot, poster.convertToFormat(QImage::Format_RGB32)), 4.0);
}

} // namespace
