/*
 * Drives updates from feed check to relaunch as coroutines on the event loop, with blocking work
 * handed to the background. start() must come first: it validates the configuration and makes a
 * start-up run, after which the schedule or the user can begin checks. One run is active at a time
 * and carries a number; after an await, code compares it through alive() before touching the
 * updater, since the object may be gone or the run over. Runs end in finishRun(), except that of
 * an installed update, which stays open until the application quits.
 */
#include "updates/AppcastUpdater.h"

#include "core/ApplicationInfo.h"
#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/URLError.h"
#include "updates/UpdateArchive.h"
#include "updates/UpdateBuildSettings.h"
#include "updates/UpdateRelaunch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

Q_LOGGING_CATEGORY(updaterLog, "com.duskmarrowfield.wrenikmacos.updates")

// An answer the run waits for. It is settled from the event loop, never inside the call that gave it,
// so the driver's own state is complete before the run goes on.
template <typename T>
class Pending
{
public:
    // Copies share one state, so the copy inside a callback settles the answer that the
    // coroutine's copy awaits, even when one of them is destroyed first.
    Pending() : m_state(std::make_shared<State>()) {}

    void settle(T value) const
    {
        auto* application = QCoreApplication::instance();
        if (!application) {
            return;
        }
        // Using the application as context resumes the waiting coroutine on the application's
        // thread, whichever thread gave the answer. The closure keeps the state alive until then.
        QMetaObject::invokeMethod(
            application,
            [state = m_state, value] {
                // The first answer wins: an install followed by a dismissal stays an install.
                if (state->value) {
                    return;
                }
                // The value must be stored before the resume, because await_resume() reads it at
                // once. Taking the waiter out first means that its handle is resumed no more than
                // once.
                state->value = value;
                if (const std::coroutine_handle<> waiter = std::exchange(state->waiter, {})) {
                    waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }

    bool await_ready() const noexcept { return m_state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiter = waiter; }
    T await_resume() const { return *m_state->value; }

private:
    struct State
    {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

// A dropped reply is a dismissal.
UpdateReply replyTo(const Pending<UpdateChoice>& pending)
{
    return UpdateReply([pending](UpdateChoice choice) { pending.settle(choice); },
                       [pending] { pending.settle(UpdateChoice::dismiss); });
}

// A dropped acknowledgement acknowledges.
UpdateAcknowledgement acknowledgementTo(const Pending<bool>& pending)
{
    return UpdateAcknowledgement([pending] { pending.settle(true); }, [pending] { pending.settle(true); });
}

// A dropped resume ends the run: nothing is installed without the host's say.
UpdateResume resumeTo(const Pending<bool>& pending)
{
    return UpdateResume([pending] { pending.settle(true); }, [pending] { pending.settle(false); });
}

// The configuration comes as a shared pointer by value, so it outlives the updater while the
// request is suspended. Transport errors pass through as URLError; a status other than 200 and a
// malformed feed become UpdateError.
QCoro::Task<std::vector<AppcastItem>> fetchFeed(std::shared_ptr<const AppcastUpdater::Configuration> configuration,
                                                CancellationToken token)
{
    HttpRequest request(configuration->feedURL);
    request.setHeader("Accept", "application/rss+xml, application/xml;q=0.9, */*;q=0.1");
    request.maxResponseBytes = AppcastUpdater::maxFeedBytes;
    auto sending = configuration->transport->send(std::move(request), std::move(token));
    const HttpResponse response = co_await std::move(sending);
    if (response.status != 200) {
        qCWarning(updaterLog) << "the update feed answered with status" << response.status;
        throw UpdateError::framework(UpdateError::feedUnreachable);
    }
    co_return Appcast::parse(response.body);
}

// Writes the archive's bytes into `path` as they arrive and reports how many arrived, on the calling
// thread. Throws UpdateError (downloadFailed, or archiveRejected for an archive longer than
// announced) or CancellationError.
QCoro::Task<void> downloadArchive(std::shared_ptr<const AppcastUpdater::Configuration> configuration, AppcastItem item,
                                  QString path, CancellationToken token, std::function<void(quint64)> onReceived)
{
    // Shared by the coroutine and the receiver that writes the body. The file closes when the last
    // of them lets go, on failure paths as well.
    struct Sink
    {
        int fd = -1;
        bool failed = false;
        std::atomic<quint64> unreported{0};
        std::atomic<bool> reportPosted{false};
        ~Sink()
        {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    };
    const auto sink = std::make_shared<Sink>();
    // O_EXCL and O_NOFOLLOW make the open fail if anything, even a symbolic link, already has this
    // name, so the bytes go into a new file of ours. Mode 0600 keeps other users out.
    sink->fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (sink->fd < 0) {
        throw UpdateError::framework(UpdateError::downloadFailed);
    }

    // Receives the worker's reports on this thread; it lives until the transfer has ended, after the
    // last report was posted.
    QObject context;
    QObject* const reports = &context;
    // The flag is cleared before the counter is taken. In the other order, a block counted in
    // between would find a report still marked as posted and stay unreported until the next block
    // or the final flush.
    const auto flush = [sink, onReceived] {
        sink->reportPosted = false;
        if (const quint64 length = sink->unreported.exchange(0)) {
            onReceived(length);
        }
    };

    HttpRequest request(*item.archiveURL);
    // The announced length is the upper limit: with 52428800 announced, one byte more ends in
    // archiveRejected. The clamp keeps a length beyond the signed range from turning negative in
    // the cast.
    request.maxResponseBytes = qint64(std::min<quint64>(item.length, quint64(std::numeric_limits<qint64>::max())));
    // Writes the whole block or fails. A write may take less than it was given: of 16384 bytes
    // with 4096 written, the next round starts at offset 4096 with 12288 left. EINTR just means
    // trying again.
    request.bodyReceiver = [sink, reports, flush](QByteArrayView block) {
        qsizetype written = 0;
        while (written < block.size()) {
            const ssize_t n = ::write(sink->fd, block.data() + written, size_t(block.size() - written));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                sink->failed = true;
                return false;
            }
            written += n;
        }
        sink->unreported += quint64(block.size());
        // One report in flight at a time gathers the blocks that arrive meanwhile.
        if (!sink->reportPosted.exchange(true)) {
            QMetaObject::invokeMethod(reports, flush, Qt::QueuedConnection);
        }
        return true;
    };

    std::optional<int> transportError;
    int status = 0;
    try {
        auto sending = configuration->transport->send(std::move(request), std::move(token));
        const HttpResponse response = co_await std::move(sending);
        status = response.status;
    } catch (const URLError& error) {
        transportError = error.code;
    }
    // Reports bytes whose queued report has not run yet; a report still queued when context is
    // destroyed is discarded by Qt.
    flush();
    if (transportError == URLError::cancelled) {
        throw CancellationError();
    }
    if (transportError == URLError::dataLengthExceedsMaximum) {
        throw UpdateError::framework(UpdateError::archiveRejected);
    }
    if (transportError || sink->failed || status != 200) {
        qCWarning(updaterLog) << "the update download failed; status" << status << "error"
                              << transportError.value_or(0);
        throw UpdateError::framework(UpdateError::downloadFailed);
    }
    if (::fsync(sink->fd) != 0) {
        throw UpdateError::framework(UpdateError::downloadFailed);
    }
}

} // namespace

// Collects the values without checking them; a bad address, key or version shows up when start()
// throws notConfigured.
AppcastUpdater::Configuration AppcastUpdater::buildConfiguration(std::shared_ptr<HttpTransport> transport,
                                                                 std::shared_ptr<Clock> clock,
                                                                 std::shared_ptr<QSettings> defaults,
                                                                 std::function<void()> terminate)
{
    Configuration configuration;
    configuration.feedURL = QUrl(QString::fromUtf8(UpdateBuildSettings::feedURL), QUrl::StrictMode);
    configuration.publicKey = QByteArray::fromBase64(QByteArray(UpdateBuildSettings::publicKey));
    configuration.runningVersion = ApplicationInfo::main().text(ApplicationInfo::shortVersionKey).value_or(QString());
    configuration.installation =
        UpdateInstallation::detect(QCoreApplication::applicationFilePath(), configuration.runningVersion);
    configuration.systemVersion = QString::fromLatin1(gnu_get_libc_version());
    configuration.transport = std::move(transport);
    configuration.clock = std::move(clock);
    configuration.defaults = std::move(defaults);
    configuration.terminate = std::move(terminate);
    configuration.relaunchAfterQuit = [](const QString& program) { UpdateRelaunch::schedule(program); };
    return configuration;
}

HttpTransport::Options AppcastUpdater::transportOptions()
{
    HttpTransport::Options options;
    options.maxConnectionsPerHost = 2;
    // A slow line may take long for a large archive; a stalled one still ends after the idle limit.
    options.resourceTimeout = hours(4);
    return options;
}

UpdateFrameworkFactory AppcastUpdater::factory(Configuration configuration)
{
    return [configuration](UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate) {
        return std::make_unique<AppcastUpdater>(configuration, driver, delegate);
    };
}

AppcastUpdater::AppcastUpdater(Configuration configuration, UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate,
                               QObject* parent)
    : UpdateFramework(parent), m_configuration(std::make_shared<const Configuration>(std::move(configuration))),
      m_driver(driver), m_delegate(delegate)
{
}

// Cancelling wakes the sleeping schedule, which then ends. Other coroutines notice through their
// Self handle that the updater is gone.
AppcastUpdater::~AppcastUpdater()
{
    if (m_schedule) {
        m_schedule->cancel();
    }
}

// A throw leaves m_started false, so nothing has begun and the call can be repeated; after a
// success, further calls do nothing.
void AppcastUpdater::start()
{
    if (m_started) {
        return;
    }
    const Configuration& configuration = *m_configuration;
    const QUrl& feed = configuration.feedURL;
    if (!feed.isValid() || feed.scheme() != QLatin1String("https") || feed.host().isEmpty() ||
        configuration.publicKey.size() != UpdateArchive::publicKeyBytes ||
        !UpdateVersion::parse(configuration.runningVersion) || !configuration.transport || !configuration.clock ||
        !configuration.defaults) {
        throw UpdateError::framework(UpdateError::notConfigured);
    }
    // No signal is needed for these two flags: canCheckForUpdates() was false before and remains
    // so until finishRun() ends the start-up run.
    m_started = true;

    // The start-up is a run of its own: no check before the leftovers of the last one are gone.
    m_runActive = true;
    const quint64 run = ++m_run;
    // The question is put only while no setting is stored. Start-up does not wait for the answer,
    // and a dropped reply stores nothing, so the question can come again at the next start.
    if (!configuration.defaults->contains(automaticChecksKey.toString())) {
        const Self self(this);
        m_driver.permissionForAutomaticChecks(UpdatePermissionReply(
            [self](AutomaticCheckPermission permission) {
                // Tested twice: once to have an object to post to, and again when the posted call
                // runs, as the updater may go in between.
                if (self) {
                    QMetaObject::invokeMethod(
                        self.data(),
                        [self, permission] {
                            if (self) {
                                self->setAutomaticallyChecksForUpdates(permission.automaticChecks);
                            }
                        },
                        Qt::QueuedConnection);
                }
            },
            [] {}));
    }
    runStartUp(Self(this), run);
}

bool AppcastUpdater::canCheckForUpdates() const
{
    return m_started && !m_runActive;
}

bool AppcastUpdater::automaticallyChecksForUpdates() const
{
    return m_configuration->defaults && m_configuration->defaults->value(automaticChecksKey.toString(), true).toBool();
}

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool value)
{
    if (!m_configuration->defaults) {
        return;
    }
    const bool before = automaticallyChecksForUpdates();
    m_configuration->defaults->setValue(automaticChecksKey.toString(), value);
    if (before != value) {
        emit automaticallyChecksForUpdatesChanged(value);
    }
    updateSchedule();
}

void AppcastUpdater::checkForUpdates()
{
    beginRun(UpdateCheckState{.userInitiated = true});
}

// Returns true only if a check began. While a run is active the request is refused, but for a user
// who asks again during an open question the driver is told to show the update in focus.
bool AppcastUpdater::beginRun(const UpdateCheckState& state)
{
    if (!m_started) {
        return false;
    }
    if (m_runActive) {
        if (state.userInitiated && m_awaitingUser) {
            m_driver.showUpdateInFocus();
        }
        return false;
    }
    if (const std::optional<UpdateError> refusal = m_delegate.mayCheckNow(state)) {
        qCInfo(updaterLog) << "an update check was refused by the application";
        if (state.userInitiated) {
            // The driver waits for this check: tell it that the run it asked for is over.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // A run begun in the meantime keeps the driver; dismissing here would cut into
                    // it.
                    if (!m_runActive) {
                        m_driver.dismissed();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    const quint64 run = ++m_run;
    setRunActive(true);
    // A QCoro task starts at once, so the check time is already recorded when this returns;
    // runSchedule() relies on that for its next wait.
    runCheck(Self(this), run, state);
    return true;
}

// Clears the run's state before the driver hears of the end, so the driver finds the updater ready
// for another check. Its dismissed() comes only if this run had involved the driver; a quiet
// scheduled check ends without it.
void AppcastUpdater::finishRun()
{
    m_awaitingUser = false;
    const bool tell = std::exchange(m_driverInvolved, false);
    // Answers still on their way belong to the run that ends here.
    ++m_run;
    if (const std::optional<QString> staging = std::exchange(m_stagingFolder, std::nullopt)) {
        auto removing = Background::run([folder = *staging] { UpdateInstallation::removeFolder(folder); });
        Q_UNUSED(removing);
    }
    setRunActive(false);
    if (tell) {
        m_driver.dismissed();
    }
}

void AppcastUpdater::setRunActive(bool active)
{
    const bool before = canCheckForUpdates();
    m_runActive = active;
    if (canCheckForUpdates() != before) {
        emit canCheckForUpdatesChanged(canCheckForUpdates());
    }
}

// The number tells runs apart: if run 3 ends, finishRun() moves m_run to 4 and the next check gets
// 5, so a late continuation holding 3 fails here even though a run is active.
bool AppcastUpdater::isAlive(quint64 run) const
{
    return m_runActive && m_run == run;
}

// Brings the schedule in line with the setting and can be called repeatedly without starting a
// second one. Before start-up is done it starts nothing. A new schedule gets its own token, so
// switching off and on again does not revive the old one.
void AppcastUpdater::updateSchedule()
{
    const bool wanted = m_startedUp && automaticallyChecksForUpdates();
    if (wanted && !m_schedule) {
        m_schedule.emplace();
        runSchedule(Self(this), m_configuration->clock, m_schedule->token());
    } else if (!wanted && m_schedule) {
        m_schedule->cancel();
        m_schedule.reset();
    }
}

Clock::Duration AppcastUpdater::untilNextCheck() const
{
    const QDateTime last = m_configuration->defaults->value(lastCheckKey.toString()).toDateTime();
    if (!last.isValid()) {
        return Clock::Duration::zero();
    }
    const QDateTime due = last.addMSecs(duration_cast<milliseconds>(checkInterval).count());
    // Negative when the check is overdue, which the clamp turns into zero. With the clock set back
    // three days right after a check, this is the interval plus three days, cut to one interval.
    const qint64 remaining = m_configuration->clock->now().msecsTo(due);
    // A clock set back by the user never puts the next check further off than one interval.
    return std::clamp<Clock::Duration>(milliseconds(remaining), Clock::Duration::zero(), checkInterval);
}

// Stored in UTC, so a change of time zone does not shift the next check.
void AppcastUpdater::recordCheck()
{
    m_configuration->defaults->setValue(lastCheckKey.toString(), m_configuration->clock->now().toUTC());
}

QCoro::Task<void> AppcastUpdater::runStartUp(Self self, quint64 run)
{
    const std::shared_ptr<const Configuration> configuration = self->m_configuration;
    std::optional<QString> installed;
    if (configuration->installation && configuration->installation->isWritable()) {
        const UpdateInstallation installation = *configuration->installation;
        auto tidying = Background::run([installation] {
            installation.clearStaging();
            return installation.takeInstalledVersion();
        });
        installed = co_await std::move(tidying);
        if (!alive(self, run)) {
            co_return;
        }
    }
    // Success is announced only when the version taken from the installation is the one now
    // running: 1.5.0 taken while 1.4.0 runs says nothing to the user.
    if (installed && *installed == configuration->runningVersion) {
        self->m_driverInvolved = true;
        Pending<bool> acknowledged;
        self->m_driver.updateInstalled(true, acknowledgementTo(acknowledged));
        co_await acknowledged;
        if (!alive(self, run)) {
            co_return;
        }
    }
    // The order matters: updateSchedule() starts nothing until m_startedUp is set, and a check
    // that falls due at once would be refused while the start-up run is still active.
    self->m_startedUp = true;
    self->finishRun();
    self->updateSchedule();
}

QCoro::Task<void> AppcastUpdater::runSchedule(Self self, std::shared_ptr<Clock> clock, CancellationToken token)
{
    Clock::Duration wait = self->untilNextCheck();
    for (;;) {
        auto sleeping = clock->sleepFor(wait, token);
        try {
            co_await std::move(sleeping);
        } catch (const CancellationError&) {
            co_return;
        }
        if (!self || token.isCancelled()) {
            co_return;
        }
        // A check of the user's in the meantime counts too.
        wait = self->untilNextCheck();
        if (wait > Clock::Duration::zero()) {
            continue;
        }
        // A started check has recorded its time, so the next wait is about a full interval; a
        // refused one recorded nothing and would be due again at once, hence the separate retry
        // delay.
        wait = self->beginRun(UpdateCheckState{.userInitiated = false}) ? self->untilNextCheck() : refusedCheckRetry;
    }
}

QCoro::Task<void> AppcastUpdater::runCheck(Self self, quint64 run, UpdateCheckState state)
{
    const std::shared_ptr<const Configuration> configuration = self->m_configuration;
    CancellationSource checking;
    if (state.userInitiated) {
        self->m_driverInvolved = true;
        self->m_driver.userInitiatedCheckStarted([checking]() mutable { checking.cancel(); });
    }
    // Recorded before the request, so the schedule does not ask a failing feed again until the
    // next interval.
    self->recordCheck();

    std::vector<AppcastItem> items;
    std::optional<UpdateError> failure;
    try {
        auto fetching = fetchFeed(configuration, checking.token());
        items = co_await std::move(fetching);
    } catch (const UpdateError& error) {
        failure = error;
    } catch (const URLError& error) {
        if (error.code != URLError::cancelled) {
            qCWarning(updaterLog) << "the update feed could not be fetched:" << error.code;
            failure = UpdateError::framework(UpdateError::feedUnreachable);
        }
    }
    if (!alive(self, run)) {
        co_return;
    }
    // Comes before the failure is looked at, so an error that arrives after the user cancelled is
    // not shown.
    if (checking.isCancelled()) {
        self->finishRun();
        co_return;
    }
    if (failure && !state.userInitiated) {
        // A scheduled check fails quietly; the next one comes tomorrow.
        self->finishRun();
        co_return;
    }
    if (failure) {
        auto reporting = reportFailure(self, run, *failure, false);
        co_await std::move(reporting);
        co_return;
    }

    // The running version parses, since start() refuses one that does not. A system version that
    // does not parse becomes none, which leaves just items without a requirement.
    const Appcast::Choice choice = Appcast::choose(items, *UpdateVersion::parse(configuration->runningVersion),
                                                   UpdateVersion::parse(configuration->systemVersion));
    if (!choice.item) {
        if (!state.userInitiated) {
            self->finishRun();
            co_return;
        }
        Pending<bool> acknowledged;
        self->m_driver.noUpdateFound(UpdateError::noUpdateFound(choice.reason, choice.unsupportedVersion),
                                     acknowledgementTo(acknowledged));
        co_await acknowledged;
        if (alive(self, run)) {
            self->finishRun();
        }
        co_return;
    }

    const AppcastItem item = *choice.item;
    // An update can be offered for information alone: with no archive, no detected installation or
    // one that cannot be written, there is nothing to install here.
    const bool installable =
        item.archiveURL && configuration->installation && configuration->installation->isWritable();
    const UpdateItem found{
        .version = item.version.text(),
        .displayVersion = item.displayVersion,
        .informationOnly = !installable,
        .informationURL = item.informationURL(),
    };
    Pending<UpdateChoice> answer;
    self->m_driverInvolved = true;
    self->m_awaitingUser = true;
    self->m_driver.updateFound(found, state, replyTo(answer));
    const UpdateChoice decision = co_await answer;
    if (!alive(self, run)) {
        co_return;
    }
    self->m_awaitingUser = false;
    if (decision != UpdateChoice::install || !installable) {
        self->finishRun();
        co_return;
    }
    auto installing = runInstallation(self, run, item);
    co_await std::move(installing);
}

// Goes through staging, download, verification, unpacking, the user's consent, the host's possible
// delay and the installation, in that order. The caller must have found the installation present
// and writable, because it is dereferenced without another test.
QCoro::Task<void> AppcastUpdater::runInstallation(Self self, quint64 run, AppcastItem item)
{
    const std::shared_ptr<const Configuration> configuration = self->m_configuration;
    const UpdateInstallation installation = *configuration->installation;
    const QString version = item.version.text();

    CancellationSource downloading;
    self->m_driver.downloadStarted([downloading]() mutable { downloading.cancel(); });
    self->m_driver.downloadLengthKnown(item.length);

    std::optional<UpdateError> failure;
    QString staging;
    try {
        auto making = Background::run([installation] { return installation.makeStagingFolder(); });
        staging = co_await std::move(making);
    } catch (const UpdateError& error) {
        failure = error;
    }
    if (!alive(self, run)) {
        co_return;
    }
    if (!failure) {
        // From here finishRun() removes the folder, whichever way the run ends short of
        // installation.
        self->m_stagingFolder = staging;
        const QString archive = staging + QStringLiteral("/update.tar");
        const auto onReceived = [self, run](quint64 length) {
            if (alive(self, run)) {
                self->m_driver.downloadReceived(length);
            }
        };
        bool cancelled = false;
        try {
            auto fetching = downloadArchive(configuration, item, archive, downloading.token(), onReceived);
            co_await std::move(fetching);
        } catch (const UpdateError& error) {
            failure = error;
        } catch (const CancellationError&) {
            cancelled = true;
        }
        if (!alive(self, run)) {
            co_return;
        }
        // A cancel that comes just as the last byte arrives still counts, though the download
        // itself succeeded.
        if (cancelled || downloading.isCancelled()) {
            self->finishRun();
            co_return;
        }

        if (!failure) {
            self->m_driver.extractionStarted();
            // Receives the worker's progress on this thread until the work has ended.
            QObject context;
            QObject* const reports = &context;
            const auto onProgress = [self, run](double share) {
                if (alive(self, run)) {
                    self->m_driver.extractionProgressed(share);
                }
            };
            const QByteArray publicKey = configuration->publicKey;
            // The worker does not call the driver itself; progress is posted to context on this
            // thread, where alive() guards it.
            auto unpacking = Background::run([archive, staging, item, version, publicKey, reports, onProgress] {
                // Nothing is unpacked before the archive is known to be the one that was signed.
                UpdateArchive::verify(archive, item.length, item.signature, publicKey);
                const QString unpacked = staging + QStringLiteral("/unpacked");
                if (::mkdir(QFile::encodeName(unpacked).constData(), 0700) != 0) {
                    throw UpdateError::framework(UpdateError::unpackFailed);
                }
                UpdateArchive::extract(archive, unpacked, version, [reports, onProgress](double share) {
                    QMetaObject::invokeMethod(
                        reports, [onProgress, share] { onProgress(share); }, Qt::QueuedConnection);
                });
                QFile::remove(archive);
            });
            try {
                co_await std::move(unpacking);
            } catch (const UpdateError& error) {
                failure = error;
            }
            if (!alive(self, run)) {
                co_return;
            }
        }
    }
    if (failure) {
        auto reporting = reportFailure(self, run, *failure, true);
        co_await std::move(reporting);
        co_return;
    }

    Pending<UpdateChoice> ready;
    self->m_awaitingUser = true;
    self->m_driver.readyToInstall(replyTo(ready));
    const UpdateChoice decision = co_await ready;
    if (!alive(self, run)) {
        co_return;
    }
    self->m_awaitingUser = false;
    if (decision != UpdateChoice::install) {
        self->finishRun();
        co_return;
    }

    Pending<bool> resumed;
    // The answer is awaited only if the delegate asks for the delay; otherwise a later one, even
    // the false of a dropped resume, has no effect.
    if (self->m_delegate.shouldPostponeRelaunch(resumeTo(resumed))) {
        const bool resume = co_await resumed;
        if (!alive(self, run)) {
            co_return;
        }
        if (!resume) {
            self->finishRun();
            co_return;
        }
    }

    QString program;
    try {
        const QString unpacked = staging + QStringLiteral("/unpacked/") + version;
        auto installing =
            Background::run([installation, unpacked, version] { return installation.install(unpacked, version); });
        program = co_await std::move(installing);
    } catch (const UpdateError& error) {
        failure = error;
    }
    if (!alive(self, run)) {
        co_return;
    }
    if (failure) {
        auto reporting = reportFailure(self, run, *failure, true);
        co_await std::move(reporting);
        co_return;
    }

    // The new version runs only once this application has quit; until then the run stays open.
    qCInfo(updaterLog) << "installed update" << version << "; relaunching after quit";
    // Scheduled before terminate() is called, as nothing here is sure to run after it.
    if (configuration->relaunchAfterQuit) {
        configuration->relaunchAfterQuit(program);
    }
    // Copied out, so neither the callback nor the call below needs the updater, which may be
    // destroyed during termination.
    const std::function<void()> terminate = configuration->terminate;
    self->m_driver.installingUpdate(false, [terminate] {
        if (terminate) {
            terminate();
        }
    });
    if (terminate) {
        terminate();
    }
}

// With abort the delegate is told as well, which is used for failures after the user chose to
// install. The run ends once the error has been acknowledged; marking the driver as involved makes
// finishRun() send dismissed().
QCoro::Task<void> AppcastUpdater::reportFailure(Self self, quint64 run, UpdateError error, bool abort)
{
    if (abort) {
        self->m_delegate.runAborted(error);
    }
    self->m_driverInvolved = true;
    Pending<bool> acknowledged;
    self->m_driver.updaterFailed(error, acknowledgementTo(acknowledged));
    co_await acknowledged;
    if (alive(self, run)) {
        self->finishRun();
    }
}
