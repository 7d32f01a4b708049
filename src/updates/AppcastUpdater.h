#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "service/HttpTransport.h"
#include "updates/Appcast.h"
#include "updates/UpdateFramework.h"
#include "updates/UpdateInstallation.h"

#include <QByteArray>
#include <QPointer>
#include <QSettings>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The program's own update framework: it reads a signed appcast feed over https, downloads the
// newest release's archive into a private staging folder, checks its length and Ed25519 signature
// before anything is unpacked, unpacks it safely, installs it by swapping the installation's
// "current" link and relaunches into it after the application has quit. Nothing of a download is run
// before that relaunch, and only versions newer than the running one are offered.
//
// An installation the program may not replace (a package of the distribution, a build folder) gets
// updates as information only: the update is shown, and its page stands in for installing.
//
// One run at a time: a check, then (once the user agrees) the download, the checks and the unpacking,
// then (once the user agrees again, and the host lets the relaunch go ahead) the installation. Scheduled
// checks run once a day while automatic checks are on; that switch and the time of the last check are
// kept in the user's settings. Lives on the UI thread; downloads, checks and file work run off it.
class AppcastUpdater final : public UpdateFramework
{
    Q_OBJECT

public:
    static constexpr Clock::Duration checkInterval = std::chrono::hours(24);
    // How long a scheduled check waits after the host refused it (the user was busy).
    static constexpr Clock::Duration refusedCheckRetry = std::chrono::minutes(15);
    // The settings: whether to check by itself (absent until the user was asked), and when the last
    // check ran (wall time).
    static constexpr QStringView automaticChecksKey = u"updates/automaticChecks";
    static constexpr QStringView lastCheckKey = u"updates/lastCheck";
    // The largest feed read.
    static constexpr qint64 maxFeedBytes = 4 * 1024 * 1024;

    struct Configuration
    {
        // https only.
        QUrl feedURL;
        // The raw Ed25519 public key (32 bytes).
        QByteArray publicKey;
        QString runningVersion;
        // The installation the program runs from; none when it is not one the program may replace.
        std::optional<UpdateInstallation> installation;
        // The version of the system's C library, which the feed's minimum system versions name.
        QString systemVersion;
        std::shared_ptr<HttpTransport> transport;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<QSettings> defaults;
        // Asks the application to quit, through its own termination rules.
        std::function<void()> terminate;
        // Starts `program` once the application has quit.
        std::function<void(const QString& program)> relaunchAfterQuit;
    };

    // This build's configuration: the feed and key fixed when it was configured, the installation the
    // running program belongs to, the C library's version, and the relaunch of UpdateRelaunch.
    static Configuration buildConfiguration(std::shared_ptr<HttpTransport> transport, std::shared_ptr<Clock> clock,
                                            std::shared_ptr<QSettings> defaults, std::function<void()> terminate);
    // The options of a transport for the updater: downloads may run long.
    static HttpTransport::Options transportOptions();
    // Makes updaters of this configuration.
    static UpdateFrameworkFactory factory(Configuration configuration);

    AppcastUpdater(Configuration configuration, UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate,
                   QObject* parent = nullptr);
    ~AppcastUpdater() override;

    // Throws UpdateError notConfigured without a usable feed address, key or running version.
    void start() override;
    bool canCheckForUpdates() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;
    void checkForUpdates() override;

private:
    using Self = QPointer<AppcastUpdater>;

    // Starts a run unless one is under way or the host refuses; returns whether it started.
    bool beginRun(const UpdateCheckState& state);
    void finishRun();
    void setRunActive(bool active);
    void updateSchedule();
    Clock::Duration untilNextCheck() const;
    void recordCheck();
    bool isAlive(quint64 run) const;

    static bool alive(const Self& self, quint64 run) { return self && self->isAlive(run); }
    static QCoro::Task<void> runStartUp(Self self, quint64 run);
    static QCoro::Task<void> runCheck(Self self, quint64 run, UpdateCheckState state);
    static QCoro::Task<void> runInstallation(Self self, quint64 run, AppcastItem item);
    static QCoro::Task<void> reportFailure(Self self, quint64 run, UpdateError error, bool abort);
    static QCoro::Task<void> runSchedule(Self self, std::shared_ptr<Clock> clock, CancellationToken token);

    std::shared_ptr<const Configuration> m_configuration;
    UpdateUserDriver& m_driver;
    UpdateFrameworkDelegate& m_delegate;
    bool m_started = false;
    // The start-up (leftovers, the report of an installed update) is over; scheduled checks may run.
    bool m_startedUp = false;
    bool m_runActive = false;
    // The run number; answers and reports of an older run are dropped.
    quint64 m_run = 0;
    // The driver heard of the current run, so it hears of its end.
    bool m_driverInvolved = false;
    // A question of the current run waits for the user.
    bool m_awaitingUser = false;
    std::optional<QString> m_stagingFolder;
    std::optional<CancellationSource> m_schedule;
};
