/*
 * Runs the updater from check to swapped installation against a fake HTTPS service, a virtual
 * clock and an installation laid out in a temporary folder. Most tests go through AppUpdates: they
 * serve archives and the feed announcing them, launch, check, and judge the result by phase,
 * status text and what lies on disk. Quitting, relaunching and opening pages are only recorded, so
 * a test outlives its own update and can launch the next version. A separate driver that leaves
 * one question unanswered talks to the updater directly, and the last test covers recognising an
 * installation.
 */
#include "updates/AppcastUpdater.h"

#include "updates/AppUpdates.h"

#include "support/FakeService.h"
#include "support/VirtualClock.h"

#include "UpdateTestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using Phase = AppUpdates::Phase;
using Reply = FakeService::Reply;

namespace {

Reply answer(int status, QByteArray body, QList<FakeService::Header> headers = {})
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

// One release in a test feed.
struct Release
{
    QString version;
    QString displayVersion;
    // The archive's path on the fake service, its announced length and signature; no path for a
    // release without an archive.
    QString archivePath;
    qint64 length = 0;
    QByteArray signature;
    QString minimumSystem;
};

// Holds what an updater needs from outside and stands in for the user's activity itself, through
// userBusy(). The members are shared by all updaters of one test, so settings, key and
// installation carry over when a test launches a second version.
class AppcastUpdaterTest : public ::testing::Test, public UserActivity
{
protected:
    AppcastUpdaterTest()
    {
        // Starts from the updater's own options, so its transport rules stay in force; only the
        // fake service's certificate authority is added, for its TLS connections to be accepted.
        HttpTransport::Options options = AppcastUpdater::transportOptions();
        options.extraCertificateAuthorities = service.certificateAuthority();
        transport = std::make_shared<HttpTransport>(options);
        program = layOutInstallation(prefix, QStringLiteral("0.1.0"));
    }

    // Ends the driver first. Left to member order, it would go after busy, terminations,
    // relaunches and opened, which are declared later and which its callbacks still use.
    ~AppcastUpdaterTest() override { updates.reset(); }

    AppcastUpdater::Configuration configuration(const QString& runningVersion, const QString& runningProgram)
    {
        // The same key, clock, settings and transport go into each configuration. terminate and
        // relaunchAfterQuit only take notes, so nothing quits and the test can look at the state
        // in which the application would.
        return AppcastUpdater::Configuration{
            .feedURL = service.url(QStringLiteral("/appcast.xml")),
            .publicKey = key.publicKey,
            .runningVersion = runningVersion,
            .installation = UpdateInstallation::detect(runningProgram, runningVersion),
            .systemVersion = QStringLiteral("2.36"),
            .transport = transport,
            .clock = clock,
            .defaults = defaults,
            .terminate = [this] { ++terminations; },
            .relaunchAfterQuit = [this](const QString& path) { relaunches << path; },
        };
    }

    // Starts a driver over an updater of this configuration, as the application does at launch.
    void launch(AppcastUpdater::Configuration settings)
    {
        updates = std::make_unique<AppUpdates>(AppUpdates::Dependencies{
            .makeUpdater = AppcastUpdater::factory(std::move(settings)),
            .clock = clock,
            .openURL =
                [this](const QUrl& url) {
                    opened << url;
                    return true;
                },
        });
        // Set before start(), so that even the first scheduled check can ask whether the user is
        // busy.
        updates->setUserActivity(this);
        updates->start(true);
        // An ASSERT in a helper leaves only the helper: after a failure here the test body goes
        // on.
        ASSERT_TRUE(waitFor([this] { return updates->canCheck(); })) << "the start-up never ended";
    }

    void launch() { launch(configuration(QStringLiteral("0.1.0"), program)); }

    // Serves a signed archive of `entries` at `path`; gives its release, announced as signed.
    Release serveArchive(const QString& version, const std::vector<ArchiveEntry>& entries)
    {
        // Length and signature are taken from the very bytes that are served, so the release is
        // genuine until a test alters a field.
        const QByteArray bytes = makeArchive(entries);
        const QString path = QStringLiteral("/downloads/quibrel-%1.tar.gz").arg(version);
        service.on("GET", path, answer(200, bytes));
        // The displayed version keeps the first two numbers: 0.2.0 becomes 0.2.
        return Release{.version = version,
                       .displayVersion = version.section(u'.', 0, 1),
                       .archivePath = path,
                       .length = bytes.size(),
                       .signature = key.sign(bytes),
                       .minimumSystem = {}};
    }

    // The release of a new version with its program.
    Release serveNewVersion(const QString& version = QStringLiteral("0.2.0"))
    {
        return serveArchive(version, {ArchiveEntry::folder(version.toUtf8() + "/"),
                                      ArchiveEntry::file(version.toUtf8() + "/bin/quibrel",
                                                         "#!/bin/sh\necho " + version.toUtf8() + "\n", 0755),
                                      ArchiveEntry::file(version.toUtf8() + "/share/notes.txt", "new")});
    }

    void serveFeed(const std::vector<Release>& releases)
    {
        QByteArray document = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:quibrel="urn:quibrel:appcast"><channel><title>Quibrel</title>)";
        for (const Release& release : releases) {
            document += "<item><title>Quibrel " + release.displayVersion.toUtf8() + "</title>";
            document += "<quibrel:version>" + release.version.toUtf8() + "</quibrel:version>";
            document += "<quibrel:displayVersion>" + release.displayVersion.toUtf8() + "</quibrel:displayVersion>";
            // Built from the full version, so the page for 0.2.0 ends in 0.2.0 although the title
            // says 0.2.
            document += "<quibrel:releaseNotesLink>https://quibrel.app/releases/" + release.version.toUtf8() +
                        "</quibrel:releaseNotesLink>";
            if (!release.minimumSystem.isEmpty()) {
                document += "<quibrel:minimumSystemVersion>" + release.minimumSystem.toUtf8() +
                            "</quibrel:minimumSystemVersion>";
            }
            if (!release.archivePath.isEmpty()) {
                document += "<enclosure url=\"" + service.url(release.archivePath).toEncoded() + "\" length=\"" +
                            QByteArray::number(release.length) + "\" type=\"application/x-tar\" quibrel:signature=\"" +
                            release.signature.toBase64() + "\"/>";
            }
            document += "</item>";
        }
        document += "</channel></rss>";
        service.on("GET", QStringLiteral("/appcast.xml"),
                   answer(200, document, {{"Content-Type", "application/rss+xml"}}));
    }

    static bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // Looks before handling events, so a condition that already holds returns at once without
        // any being processed. Waiting this way, rather than sleeping, lets signals and replies
        // arrive on this thread's event loop between two looks.
        while (!condition()) {
            if (elapsed.hasExpired(limit.count())) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    qsizetype requestsFor(const QString& path) const
    {
        const auto requests = service.requests();
        return std::count_if(requests.begin(), requests.end(), [&path](const auto& r) { return r.path == path; });
    }

    QStringList installedVersions() const
    {
        // Lists files as well as folders, so a leftover of either kind makes the list differ.
        return QDir(prefix + QStringLiteral("/versions")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Checks as the user does and waits for the update to be offered.
    void findUpdate()
    {
        updates->checkForUpdates();
        // waitFor() looks first, so this relies on checkForUpdates() having entered the checking
        // phase before it returns; otherwise the old phase would end the wait at once.
        ASSERT_TRUE(waitFor([this] { return updates->phase() != Phase::checking; }));
        ASSERT_EQ(updates->phase(), Phase::available) << qPrintable(updates->statusText());
    }

    FakeService service{FakeService::Options{.tls = true}};
    QTemporaryDir root;
    // Uses root, so it must be declared after it; the same goes for defaults.
    QString prefix = root.filePath(QStringLiteral("install"));
    QString program;
    SigningKey key = SigningKey::make();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // An INI file in the temporary folder keeps the machine's own settings out of the tests. The
    // object is shared between launches, so an answer given to one updater is still there for the
    // next.
    std::shared_ptr<QSettings> defaults =
        std::make_shared<QSettings>(root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    std::shared_ptr<HttpTransport> transport;
    std::unique_ptr<AppUpdates> updates;
    bool userBusy() const override { return busy; }

    bool busy = false;
    int terminations = 0;
    QStringList relaunches;
    QList<QUrl> opened;
};

TEST_F(AppcastUpdaterTest, DownloadsVerifiesUnpacksAndSwapsTheLinkThenReportsTheRelaunchedVersion)
{
    // The older release comes first and its archive is served as well, so a choice by position
    // would show up as a request for 0.0.9 below.
    serveFeed({serveArchive(QStringLiteral("0.0.9"), {}), serveNewVersion()});
    launch();
    findUpdate();
    EXPECT_EQ(updates->availableVersion(), QStringLiteral("0.2"));
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("Update now"));

    // The connection's receiver is the driver itself, so it ends with updates.reset() below and
    // doesn't write to this vector during the second launch.
    std::vector<double> progress;
    QObject::connect(updates.get(), &AppUpdates::progressChanged, updates.get(), [&] {
        if (updates->progress() && updates->phase() == Phase::downloading) {
            progress.push_back(*updates->progress());
        }
    });
    // Asked to install once, the run goes on by itself through the download to the installation.
    updates->installUpdate();
    // Failure ends the wait too, so the next line can report its status text at once instead of
    // after the time limit.
    ASSERT_TRUE(waitFor([this] { return terminations > 0 || updates->phase() == Phase::failed; }));
    ASSERT_EQ(updates->phase(), Phase::installing) << qPrintable(updates->statusText());
    EXPECT_TRUE(updates->installing());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);

    EXPECT_EQ(linkTarget(prefix + QStringLiteral("/current")), QStringLiteral("versions/0.2.0"));
    QFile installed(prefix + QStringLiteral("/current/bin/quibrel"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), QByteArray("#!/bin/sh\necho 0.2.0\n"));
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/versions/0.1.0/bin/quibrel")).isFile())
        << "the running version stays until it has quit";
    EXPECT_EQ(requestsFor(QStringLiteral("/downloads/quibrel-0.2.0.tar.gz")), 1);
    EXPECT_EQ(requestsFor(QStringLiteral("/downloads/quibrel-0.0.9.tar.gz")), 0);

    // The application is asked to quit and the new version is started after it has.
    EXPECT_EQ(terminations, 1);
    // The path leads through current, not through versions/0.2.0, so it starts whichever version
    // the link names by then.
    EXPECT_EQ(relaunches, QStringList{prefix + QStringLiteral("/current/bin/quibrel")});
    EXPECT_TRUE(updates->canRetryTermination());
    // terminate merely counted, so the application is still running and can be asked to quit
    // again: the count goes from 1 to 2.
    updates->restartNow();
    EXPECT_EQ(terminations, 2);

    // The relaunched version reports the update it runs, and the version it replaced goes.
    updates.reset();
    // Detected from the program in the new version's own folder, as the link now names 0.2.0. The
    // test starts no check here; the phase tells of the update just installed.
    launch(configuration(QStringLiteral("0.2.0"), prefix + QStringLiteral("/versions/0.2.0/bin/quibrel")));
    EXPECT_EQ(updates->phase(), Phase::upToDate);
    EXPECT_EQ(updates->statusText(), QStringLiteral("You're up to date"));
    EXPECT_EQ(installedVersions(), QStringList{QStringLiteral("0.2.0")});
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/staging")));
}

// Declared ahead because the case takes the fixture as an argument while the fixture takes the
// case as its parameter.
class AppcastUpdaterBadArchiveTest;

struct BadArchiveCase
{
    const char* name;
    // Makes the release that the feed offers as 0.2.0.
    std::function<Release(AppcastUpdaterBadArchiveTest&)> release;
    // The exact status text expected, which also tells at which step the update was refused.
    const char* failure;
};

class AppcastUpdaterBadArchiveTest : public AppcastUpdaterTest, public ::testing::WithParamInterface<BadArchiveCase>
{
public:
    // Test cases reach the fixture's helpers through this.
    Release newVersion() { return serveNewVersion(); }
    Release archiveOf(const QString& version, const std::vector<ArchiveEntry>& entries)
    {
        return serveArchive(version, entries);
    }
    const SigningKey& signingKey() const { return key; }
};

TEST_P(AppcastUpdaterBadArchiveTest, InstallsNothing)
{
    // The case builds its release only now, against this test's own service and key, which don't
    // exist yet when the suite is instantiated.
    serveFeed({GetParam().release(*this)});
    launch();
    findUpdate();
    updates->installUpdate();
    ASSERT_TRUE(waitFor([this] { return updates->phase() == Phase::failed || terminations > 0; }));

    EXPECT_EQ(updates->phase(), Phase::failed);
    EXPECT_EQ(updates->statusText(), QString::fromUtf8(GetParam().failure));
    EXPECT_FALSE(updates->installing());
    EXPECT_EQ(linkTarget(prefix + QStringLiteral("/current")), QStringLiteral("versions/0.1.0"));
    EXPECT_EQ(installedVersions(), QStringList{QStringLiteral("0.1.0")});
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("escape"))));
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/escape")));
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(relaunches.isEmpty());

    // The run ends and leaves no download behind; a new attempt may start.
    EXPECT_TRUE(waitFor([this] {
        // Cleaning up may end after the phase has changed, hence the wait. A staging folder that
        // is gone counts as empty, since entryList() then gives nothing.
        return updates->canCheck() &&
               QDir(prefix + QStringLiteral("/staging")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }));
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("Retry update"));
}

constexpr auto damaged = "The downloaded update is damaged or not genuine.";
constexpr auto unpackable = "The update could not be unpacked.";

// The wording tells the stage: signature and length faults read as damaged, entries out of place
// as unpackable, and a missing program comes up only when installing.
INSTANTIATE_TEST_SUITE_P(
    AppcastUpdater, AppcastUpdaterBadArchiveTest,
    ::testing::Values(BadArchiveCase{"BadSignature",
                                     [](AppcastUpdaterBadArchiveTest& test) {
                                         Release release = test.newVersion();
                                         release.signature = test.signingKey().sign("another archive");
                                         return release;
                                     },
                                     damaged},
                      BadArchiveCase{"SignedByAnotherKey",
                                     [](AppcastUpdaterBadArchiveTest& test) {
                                         Release release = test.newVersion();
                                         release.signature = SigningKey::make().sign("x");
                                         return release;
                                     },
                                     damaged},
                      BadArchiveCase{"LongerThanAnnounced",
                                     [](AppcastUpdaterBadArchiveTest& test) {
                                         Release release = test.newVersion();
                                         // The signature still fits the bytes served; only the
                                         // announced length is off, by one byte, so the length has
                                         // to be checked in its own right.
                                         release.length -= 1;
                                         return release;
                                     },
                                     damaged},
                      BadArchiveCase{"ShorterThanAnnounced",
                                     [](AppcastUpdaterBadArchiveTest& test) {
                                         Release release = test.newVersion();
                                         // The opposite case: the download ends one byte short of
                                         // what was announced, with all its bytes genuine.
                                         release.length += 1;
                                         return release;
                                     },
                                     damaged},
                      BadArchiveCase{"DotDotEntry",
                                     [](AppcastUpdaterBadArchiveTest& test) {
                                         // From 0.2.0/../../escape the first .. cancels 0.2.0 and
                                         // the second leaves the folder the archive is unpacked
                                         // in. The program is present, so its absence can't be the
                                         // reason for the refusal.
                                         return test.archiveOf(QStringLiteral("0.2.0"),
                                                               {ArchiveEntry::file("0.2.0/bin/quibrel", "x", 0755),
                                                                ArchiveEntry::file("0.2.0/../../escape", "x")});
                                     },
                                     unpackable},
                      BadArchiveCase{"OlderArchiveOfferedAsNewer",
                                     [](AppcastUpdaterBadArchiveTest& test) {
                                         // Length and signature are those of the 0.0.5 archive and
                                         // hold. Only the feed's versions are rewritten, so what
                                         // gives it away is the folder 0.0.5 inside, where 0.2.0
                                         // is expected. Without that check a genuine old archive
                                         // would be installed as a new version.
                                         Release release =
                                             test.archiveOf(QStringLiteral("0.0.5"),
                                                            {ArchiveEntry::file("0.0.5/bin/quibrel", "old", 0755)});
                                         release.version = QStringLiteral("0.2.0");
                                         release.displayVersion = QStringLiteral("0.2");
                                         return release;
                                     },
                                     unpackable},
                      BadArchiveCase{"NoProgramInside",
                                     [](AppcastUpdaterBadArchiveTest& test) {
                                         // Has the right folder and a true signature but no
                                         // bin/quibrel, so it passes verification and unpacking
                                         // and fails at the last step.
                                         return test.archiveOf(QStringLiteral("0.2.0"),
                                                               {ArchiveEntry::file("0.2.0/share/notes.txt", "x")});
                                     },
                                     "The update could not be installed."}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives a release with no archive, for checks whose outcome doesn't depend on a download.
Release plain(const char* version, const char* minimumSystem = "")
{
    return Release{.version = QString::fromUtf8(version),
                   .displayVersion = QString::fromUtf8(version).section(u'.', 0, 1),
                   .archivePath = {},
                   .length = 0,
                   .signature = {},
                   .minimumSystem = QString::fromUtf8(minimumSystem)};
}

struct CheckCase
{
    const char* name;
    // The feed of these releases, or else this answer.
    std::optional<std::vector<Release>> releases;
    // Served only when releases is nullopt; an empty list of releases would still be a feed, just
    // one with no items.
    Reply reply;
    Phase phase;
    const char* status;
};

class AppcastUpdaterCheckTest : public AppcastUpdaterTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(AppcastUpdaterCheckTest, EndsTheCheck)
{
    if (GetParam().releases) {
        serveFeed(*GetParam().releases);
    } else {
        service.on("GET", QStringLiteral("/appcast.xml"), GetParam().reply);
    }
    launch();
    updates->checkForUpdates();
    // Waits for the run to be over as well, not just for the phase to settle.
    ASSERT_TRUE(waitFor([this] { return updates->phase() != Phase::checking && updates->canCheck(); }));
    EXPECT_EQ(updates->phase(), GetParam().phase);
    EXPECT_EQ(updates->statusText(), QString::fromUtf8(GetParam().status));
    // Holds for the release needing a newer system too: it is named in the status but not offered.
    EXPECT_FALSE(updates->availableVersion());
}

// 0.2.0 asks for system 99.0 against the configured 2.36, which ends as failed, not as up to date,
// so the user learns why the newer version isn't offered. The 503 reads as an unreachable server,
// while the HTML sent with 200 arrives well and is refused as a feed.
INSTANTIATE_TEST_SUITE_P(
    AppcastUpdater, AppcastUpdaterCheckTest,
    ::testing::Values(
        CheckCase{"SameVersion", std::vector{plain("0.1.0")}, {}, Phase::upToDate, "You're up to date"},
        CheckCase{"OnlyAnOlderVersion", std::vector{plain("0.0.5")}, {}, Phase::upToDate, "You're up to date"},
        CheckCase{"NewerForANewerSystemOnly",
                  std::vector{plain("0.2.0", "99.0")},
                  {},
                  Phase::failed,
                  "Quibrel 0.2 needs a newer system."},
        CheckCase{"ServerError", std::nullopt, answer(503, {}), Phase::failed, "Could not reach the update server."},
        CheckCase{"NoFeed", std::nullopt, answer(200, "<html>maintenance</html>"), Phase::failed,
                  "The update information could not be read."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppcastUpdaterTest, AnInstallationItMayNotReplaceOnlyShowsTheUpdatesPage)
{
    serveFeed({serveNewVersion()});
    AppcastUpdater::Configuration settings = configuration(QStringLiteral("0.1.0"), program);
    // Without an installation there is nothing to replace, though the rest of the configuration is
    // complete; detect() gives the same empty value for a layout it doesn't recognise.
    settings.installation.reset();
    launch(std::move(settings));
    findUpdate();
    EXPECT_EQ(updates->actionTitle(), QStringLiteral("View update"));

    updates->installUpdate();
    // Compared right after installUpdate(), without a wait, so the page must be opened before that
    // call returns.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://quibrel.app/releases/0.2.0"))});
    EXPECT_TRUE(waitFor([this] { return updates->canCheck(); }));
    EXPECT_EQ(updates->phase(), Phase::idle);
    // The archive was being served at this path, so zero requests means that it was left alone by
    // choice.
    EXPECT_EQ(requestsFor(QStringLiteral("/downloads/quibrel-0.2.0.tar.gz")), 0);
    EXPECT_EQ(linkTarget(prefix + QStringLiteral("/current")), QStringLiteral("versions/0.1.0"));
}

TEST_F(AppcastUpdaterTest, CancellingTheDownloadLeavesTheUpdateOffered)
{
    Release release = serveNewVersion();
    // Takes the place of the archive's normal answer, so it must follow serveNewVersion(), which
    // registers one for the same path.
    service.on("GET", release.archivePath, Reply::withEnding(Reply::Ending::Hang));
    serveFeed({release});
    launch();
    findUpdate();
    updates->installUpdate();
    // The feed is the first request and the archive the second, so two requests mean that the
    // download is under way. The inner wait is kept to 10 ms because events are handled only
    // between two looks at the condition.
    ASSERT_TRUE(waitFor([this] { return service.waitForRequests(2, 10ms) && updates->canCancel(); }));

    updates->cancelUpdate();
    ASSERT_TRUE(waitFor([this] { return updates->canCheck(); }));
    // Back to the offer, neither failed nor idle, so the user can take it up again without another
    // check.
    EXPECT_EQ(updates->phase(), Phase::available);
    EXPECT_EQ(updates->availableVersion(), QStringLiteral("0.2"));
    EXPECT_FALSE(updates->installing());
    EXPECT_TRUE(waitFor([this] {
        return QDir(prefix + QStringLiteral("/staging")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }));
}

TEST_F(AppcastUpdaterTest, ChecksByItselfOnceADayWhileAllowedAndNotWhileTheUserIsBusy)
{
    serveFeed({serveNewVersion()});
    launch();
    // Asked once, the answer is kept.
    ASSERT_TRUE(waitFor([this] { return defaults->contains(AppcastUpdater::automaticChecksKey.toString()); }));
    // A missing key would read as false here, so this proves a stored true.
    EXPECT_TRUE(defaults->value(AppcastUpdater::automaticChecksKey.toString()).toBool());
    const auto feedRequests = [this] { return requestsFor(QStringLiteral("/appcast.xml")); };

    // The first check is due at once, but the user is recording: it waits a quarter of an hour.
    busy = true;
    // Advancing by nothing gives what is already due its turn; processEvents() then lets a request
    // go out, if one was made.
    clock->advance(0s);
    QCoreApplication::processEvents();
    EXPECT_EQ(feedRequests(), 0);
    busy = false;
    clock->advance(AppcastUpdater::refusedCheckRetry);
    ASSERT_TRUE(waitFor([&] { return updates->phase() == Phase::available && updates->canCheck(); }));
    EXPECT_EQ(feedRequests(), 1);
    EXPECT_EQ(updates->availableVersion(), QStringLiteral("0.2"));
    EXPECT_FALSE(updates->hasPendingUpdateReply()) << "a scheduled check only tells";

    // One hour short of a day, so the count stays at 1; the hour added below completes the 24 and
    // brings the second check.
    clock->advance(23h);
    QCoreApplication::processEvents();
    EXPECT_EQ(feedRequests(), 1);
    clock->advance(1h);
    ASSERT_TRUE(waitFor([&] { return feedRequests() == 2 && updates->canCheck(); }));

    // Switched off, the updater checks no more; the published switch follows.
    updates->setAutomaticallyChecks(false);
    EXPECT_FALSE(updates->automaticallyChecks());
    // The default of true makes a missing key fail the test, so the refusal has to be stored as
    // such.
    EXPECT_FALSE(defaults->value(AppcastUpdater::automaticChecksKey.toString(), true).toBool());
    clock->advance(72h);
    QCoreApplication::processEvents();
    EXPECT_EQ(feedRequests(), 2);
    // Nothing is left asleep on the clock: the schedule has ended, instead of waking each day only
    // to find itself switched off.
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

TEST_F(AppcastUpdaterTest, ABuildWithoutFeedOrKeyReportsThatUpdatesAreNotSetUp)
{
    AppcastUpdater::Configuration settings = configuration(QStringLiteral("0.1.0"), program);
    // The key is present and only the scheme differs: a plain http address is enough for updates
    // to count as not set up.
    settings.feedURL = QUrl(QStringLiteral("http://updates.quibrel.app/appcast.xml"));
    // Built by hand, as launch() waits for canCheck(), which stays false here.
    updates = std::make_unique<AppUpdates>(
        AppUpdates::Dependencies{.makeUpdater = AppcastUpdater::factory(settings), .clock = clock, .openURL = {}});
    updates->start(true);
    EXPECT_FALSE(updates->isSetUp());
    EXPECT_EQ(updates->phase(), Phase::idle);
    EXPECT_FALSE(updates->canCheck());
    // Asked for a check, the driver answers with the reason at once; until then it is idle and
    // shows no failure.
    updates->checkForUpdates();
    EXPECT_EQ(updates->phase(), Phase::failed);
    EXPECT_EQ(updates->statusText(), QStringLiteral("Software updates are not set up in this build."));
}

// A driver that agrees to everything up to one question, which it lets go unanswered.
class DroppingDriver final : public UpdateUserDriver, public UpdateFrameworkDelegate
{
public:
    // The points where the driver is asked for a decision on the way to installation, in the order
    // the run reaches them.
    enum class Stage
    {
        found,
        ready,
        relaunch,
    };

    explicit DroppingDriver(Stage stage) : dropAt(stage) {}

    Stage dropAt;
    int dismissals = 0;
    // Counts noUpdateFound, updaterFailed and runAborted together, so a run that ended for some
    // other cause can't pass as a dismissal.
    int failures = 0;
    int installations = 0;

    void permissionForAutomaticChecks(UpdatePermissionReply reply) override { reply({false, false}); }
    void userInitiatedCheckStarted(std::function<void()>) override {}
    // At its stage it returns without calling reply and keeps no copy. The updater has to notice
    // that the reply was dropped, or the run would wait forever.
    void updateFound(const UpdateItem&, const UpdateCheckState&, UpdateReply reply) override
    {
        if (dropAt != Stage::found) {
            reply(UpdateChoice::install);
        }
    }
    void noUpdateFound(const UpdateError&, UpdateAcknowledgement acknowledgement) override
    {
        // Acknowledged even though it counts against the test, so the run can still end.
        ++failures;
        acknowledgement();
    }
    void updaterFailed(const UpdateError&, UpdateAcknowledgement acknowledgement) override
    {
        ++failures;
        acknowledgement();
    }
    void downloadStarted(std::function<void()>) override {}
    void downloadLengthKnown(quint64) override {}
    void downloadReceived(quint64) override {}
    void extractionStarted() override {}
    void extractionProgressed(double) override {}
    void readyToInstall(UpdateReply reply) override
    {
        if (dropAt != Stage::ready) {
            reply(UpdateChoice::install);
        }
    }
    void installingUpdate(bool, std::function<void()>) override { ++installations; }
    void updateInstalled(bool, UpdateAcknowledgement acknowledgement) override { acknowledgement(); }
    void dismissed() override { ++dismissals; }
    void showUpdateInFocus() override {}

    std::optional<UpdateError> mayCheckNow(const UpdateCheckState&) override { return std::nullopt; }
    // Returning true takes charge of the relaunch, yet the resume handle is dropped unused with
    // the parameter; that too must count as a dismissal. At the other stages false lets the run go
    // on.
    bool shouldPostponeRelaunch(UpdateResume) override { return dropAt == Stage::relaunch; }
    void runAborted(const UpdateError&) override { ++failures; }
};

class AppcastUpdaterDroppedQuestionTest : public AppcastUpdaterTest,
                                          public ::testing::WithParamInterface<DroppingDriver::Stage>
{
};

TEST_P(AppcastUpdaterDroppedQuestionTest, CountsAsADismissalAndEndsTheRun)
{
    serveFeed({serveNewVersion()});
    DroppingDriver driver(GetParam());
    // The driver serves in both roles, user driver and delegate. It is declared first, so it
    // outlives the updater, which calls it.
    AppcastUpdater updater(configuration(QStringLiteral("0.1.0"), program), driver, driver);
    updater.start();
    ASSERT_TRUE(waitFor([&] { return updater.canCheckForUpdates(); }));

    updater.checkForUpdates();
    // Checked before waitFor() handles events again: a started run blocks a second one straight
    // away.
    EXPECT_FALSE(updater.canCheckForUpdates());
    ASSERT_TRUE(waitFor([&] { return driver.dismissals == 1 && updater.canCheckForUpdates(); }));
    EXPECT_EQ(driver.failures, 0);
    // Also holds for the postponed relaunch, so that question comes before installation is
    // announced and before the link is swapped.
    EXPECT_EQ(driver.installations, 0);
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(linkTarget(prefix + QStringLiteral("/current")), QStringLiteral("versions/0.1.0"));
    EXPECT_EQ(installedVersions(), QStringList{QStringLiteral("0.1.0")});
    EXPECT_TRUE(waitFor([this] {
        return QDir(prefix + QStringLiteral("/staging")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }));
}

INSTANTIATE_TEST_SUITE_P(AppcastUpdater, AppcastUpdaterDroppedQuestionTest,
                         ::testing::Values(DroppingDriver::Stage::found, DroppingDriver::Stage::ready,
                                           DroppingDriver::Stage::relaunch),
                         [](const auto& info) {
                             switch (info.param) {
                             case DroppingDriver::Stage::found:
                                 return "UpdateFound";
                             case DroppingDriver::Stage::ready:
                                 return "ReadyToInstall";
                             case DroppingDriver::Stage::relaunch:
                                 return "PostponedRelaunch";
                             }
                             // Covers values outside the switch, which has no default. A stage
                             // added later needs its own case, since GoogleTest refuses an empty
                             // test name.
                             return "";
                         });

TEST(UpdateInstallation, RecognisesOnlyTheLayoutItCanReplace)
{
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("opt/quibrel"));
    const QString program = layOutInstallation(prefix, QStringLiteral("1.2.0"));

    const auto installation = UpdateInstallation::detect(program, QStringLiteral("1.2.0"));
    ASSERT_TRUE(installation);
    // detect() gives the prefix with symbolic links resolved, so the expectation is resolved too;
    // the temporary folder may itself lie behind one.
    EXPECT_EQ(installation->prefix(), QFileInfo(prefix).canonicalFilePath());
    // Relative to the version's folder, so that it can be joined to another version's or to
    // current.
    EXPECT_EQ(installation->executable(), QStringLiteral("bin/quibrel"));
    EXPECT_TRUE(installation->isWritable());

    // Another version than the running one, or "current" elsewhere: not this layout.
    EXPECT_FALSE(UpdateInstallation::detect(program, QStringLiteral("1.3.0")));
    // Laying out 1.1.0 under the same prefix turns current to it. The 1.2.0 program is still
    // there, but the link no longer leads to it, so the layout is refused.
    layOutInstallation(prefix, QStringLiteral("1.1.0"));
    EXPECT_FALSE(UpdateInstallation::detect(program, QStringLiteral("1.2.0")));
    EXPECT_FALSE(UpdateInstallation::detect(root.filePath(QStringLiteral("nothing/here")), QStringLiteral("1.2.0")));
}

} // namespace
