/*
 * Runs a software update as a state machine between the framework's callbacks and the user's
 * buttons. Questions from the framework arrive as replies, which wait in `m_updateReply` and
 * `m_readyReply` and are moved out before they are answered. `m_installRequested` carries one
 * press of the action button through check, download and readiness, so that the later questions
 * answer themselves. Installations and relaunches go through `deferUntilIdle`, which holds them
 * back while the user is busy. State changes pass through setters that signal only real changes,
 * and the state is settled before a callback into the framework that may report back at once.
 */
#include "updates/AppUpdates.h"

#include "core/CancellationError.h"
#include "core/PollUntil.h"
#include "updates/UpdateTexts.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// `QT_TRANSLATE_NOOP` at the callers only marks the strings for extraction; the lookup happens
// here, at each call.
QString text(const char* key)
{
    return UpdateTexts::localized(key);
}

// The integer value of a detail that is a number (a Boolean or a text is none).
std::optional<qint64> integerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // A larger unsigned value would not fit the signed result, so it counts as no value
        // instead of turning negative.
        return value.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? std::nullopt
                                                                                 : std::optional(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The bound stays below the largest qint64, about 9.2e18, because converting a double
        // outside the range is undefined. Within it the fraction is cut off: 2.9 gives 2 and -2.9
        // gives -2.
        if (!std::isfinite(number) || std::abs(number) > 1e18) {
            return std::nullopt;
        }
        return qint64(std::trunc(number));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

AppUpdates::AppUpdates(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
}

AppUpdates::~AppUpdates()
{
    // The wait ends first, so that a held installation cannot run while the driver is being taken
    // down.
    cancelDeferredInstall();
    for (const auto& observation : std::as_const(m_observations)) {
        disconnect(observation);
    }
    // The updater goes first, while this driver that it reports to still exists.
    m_updater.reset();
}

bool AppUpdates::isWorking() const
{
    // The phases are listed without a default, so the compiler can warn when a new one is not
    // sorted in. `ready` is not work: it waits for a button, and `installUpdate` would otherwise
    // refuse the press.
    switch (m_phase) {
    case Phase::checking:
    case Phase::downloading:
    case Phase::extracting:
    case Phase::waiting:
    case Phase::installing:
        return true;
    case Phase::idle:
    case Phase::available:
    case Phase::ready:
    case Phase::upToDate:
    case Phase::failed:
        return false;
    }
    return false;
}

bool AppUpdates::hasUpdateActivity() const
{
    if (m_notSetUp) {
        return false;
    }
    return m_availableVersion.has_value() || isWorking() || m_phase == Phase::failed;
}

bool AppUpdates::hasPlainAnswer() const
{
    return m_phase == Phase::upToDate || (m_notSetUp && m_phase == Phase::failed);
}

bool AppUpdates::canCancel() const
{
    // The phase alone is not enough: `beginDownload` enters `downloading` before `downloadStarted`
    // has delivered the function that cancels it.
    return m_cancellation && (m_phase == Phase::checking || m_phase == Phase::downloading);
}

QString AppUpdates::statusText() const
{
    switch (m_phase) {
    case Phase::idle:
        return QString();
    case Phase::checking:
        return text(QT_TRANSLATE_NOOP("Updates", "Checking for updates…"));
    case Phase::available:
        return text(QT_TRANSLATE_NOOP("Updates", "Update available"));
    case Phase::downloading:
        return text(QT_TRANSLATE_NOOP("Updates", "Downloading update…"));
    case Phase::extracting:
        return text(QT_TRANSLATE_NOOP("Updates", "Preparing update…"));
    case Phase::ready:
        return text(QT_TRANSLATE_NOOP("Updates", "Ready to restart"));
    case Phase::waiting:
        return text(QT_TRANSLATE_NOOP("Updates", "Waiting for your current task to finish…"));
    case Phase::installing:
        return text(QT_TRANSLATE_NOOP("Updates", "Restarting Quibrel…"));
    case Phase::upToDate:
        return text(QT_TRANSLATE_NOOP("Updates", "You're up to date"));
    case Phase::failed:
        // The failure is already in the user's language.
        if (m_failure && !m_failure->isEmpty()) {
            return *m_failure;
        }
        return text(QT_TRANSLATE_NOOP("Updates", "Could not update. Try again."));
    }
    return QString();
}

QString AppUpdates::actionTitle() const
{
    // Tested before the phase, because the button then opens a page and installs nothing.
    if (m_informationOnly) {
        return text(QT_TRANSLATE_NOOP("Updates", "View update"));
    }
    if (m_phase == Phase::failed) {
        return text(QT_TRANSLATE_NOOP("Updates", "Retry update"));
    }
    if (m_phase == Phase::ready) {
        return text(QT_TRANSLATE_NOOP("Updates", "Restart to update"));
    }
    return text(QT_TRANSLATE_NOOP("Updates", "Update now"));
}

void AppUpdates::start(bool flag)
{
    if (!flag || m_updater || qEnvironmentVariableIsSet(testHostVariable)) {
        return;
    }
    // The driver passes itself once for each of its two private roles, user-interface driver and
    // delegate.
    m_updater = m_dependencies.makeUpdater(*this, *this);
    if (!m_updater) {
        return;
    }
    // The current values first, then every change; the connections end with this driver.
    setCanCheck(m_updater->canCheckForUpdates());
    m_observations.append(connect(m_updater.get(), &UpdateFramework::canCheckForUpdatesChanged, this,
                                  [this](bool value) { setCanCheck(value); }));
    setAutomaticallyChecksValue(m_updater->automaticallyChecksForUpdates());
    m_observations.append(connect(m_updater.get(), &UpdateFramework::automaticallyChecksForUpdatesChanged, this,
                                  [this](bool value) { setAutomaticallyChecksValue(value); }));
    // The updater is kept even when its start throws, so a later call of `start` returns at the
    // guard above.
    try {
        m_updater->start();
    } catch (const UpdateError& error) {
        if (error.domain == UpdateError::frameworkDomain && error.code == UpdateError::notConfigured) {
            // Not a failure to show at every start: the build simply has no updates.
            m_notSetUp = error.localizedDescription;
            emit changed();
            return;
        }
        fail(error);
    }
}

bool AppUpdates::busy() const
{
    return m_userActivity != nullptr && m_userActivity->userBusy();
}

void AppUpdates::checkForUpdates()
{
    // Sent before the checks below, so that a refusal is brought into view as well.
    emit revealRequested();
    if (m_notSetUp) {
        setFailure(m_notSetUp);
        setPhase(Phase::failed);
        emit changed();
        return;
    }
    // An open question has to be answered before a new check. `m_canCheck` is false until `start`
    // has made the updater, so passing this line also means that `m_updater` is set.
    if (isWorking() || m_updateReply.isPending() || m_readyReply.isPending() || !m_canCheck) {
        return;
    }
    if (busy()) {
        // Refused here, before the updater is asked.
        setFailure(UpdateError::busy().localizedDescription);
        setPhase(Phase::failed);
        return;
    }
    // A plain check only looks: without this, a wish left from an earlier press would make
    // `updateFound` start the download.
    m_installRequested = false;
    setFailure(std::nullopt);
    // Set before the call, so that a report the updater makes during it is not overwritten.
    setPhase(Phase::checking);
    m_updater->checkForUpdates();
}

void AppUpdates::installUpdate()
{
    if (busy() || isWorking()) {
        return;
    }
    // A pending question can be answered even while the updater allows no check; without one, a
    // new check is the only way on.
    if (!m_updateReply.isPending() && !m_readyReply.isPending() && !m_canCheck) {
        return;
    }
    setFailure(std::nullopt);

    if (m_informationOnly) {
        // Only a secure page is opened; the update is left for later either way.
        if (m_informationURL && m_informationURL->scheme() == QLatin1String("https") && m_dependencies.openURL) {
            m_dependencies.openURL(*m_informationURL);
        }
        // The reply is taken out and the state cleared before the answer, so a dismissal reported
        // during it finds no version and leaves the phase idle.
        const UpdateReply reply = std::exchange(m_updateReply, {});
        setAvailableVersion(std::nullopt);
        m_informationOnly = false;
        m_installRequested = false;
        setPhase(Phase::idle);
        emit changed();
        reply(UpdateChoice::dismiss);
        return;
    }

    // Outlives this call: `updateFound` and `readyToInstall` read it to go on without another
    // press.
    m_installRequested = true;
    if (m_readyReply.isPending()) {
        UpdateReply reply = std::exchange(m_readyReply, {});
        emit changed();
        installReadyUpdate(std::move(reply));
    } else if (m_updateReply.isPending()) {
        beginDownload();
    } else {
        // Found by a scheduled check, or the last attempt failed: the download starts by itself when
        // this check finds the update again.
        setPhase(Phase::checking);
        m_updater->checkForUpdates();
    }
}

void AppUpdates::cancelUpdate()
{
    if (!canCancel()) {
        return;
    }
    // Taken out first, so the function cannot be called twice and `canCancel` turns false at once.
    // It is called last, when the state already shows the cancelled run.
    const std::function<void()> cancellation = std::exchange(m_cancellation, nullptr);
    m_installRequested = false;
    setPhase(m_availableVersion ? Phase::available : Phase::idle);
    setProgress(std::nullopt);
    emit changed();
    cancellation();
}

void AppUpdates::restartNow()
{
    if (busy()) {
        return;
    }
    // Present only while the framework reported the application as still running. The call uses a
    // copy, so the function survives a callback that clears the field.
    if (m_retryTermination) {
        // Kept: the user may press again.
        const std::function<void()> retry = m_retryTermination;
        retry();
    }
}

void AppUpdates::setAutomaticallyChecks(bool value)
{
    if (m_updater) {
        m_updater->setAutomaticallyChecksForUpdates(value);
    }
}

void AppUpdates::permissionForAutomaticChecks(UpdatePermissionReply reply)
{
    // Answered at once from the current setting, without asking the user; a system profile is
    // never sent.
    reply(AutomaticCheckPermission{.automaticChecks = m_automaticallyChecks, .sendSystemProfile = false});
}

void AppUpdates::userInitiatedCheckStarted(std::function<void()> cancellation)
{
    m_cancellation = std::move(cancellation);
    setPhase(Phase::checking);
    emit changed();
}

void AppUpdates::updateFound(const UpdateItem& item, const UpdateCheckState& state, UpdateReply reply)
{
    setAvailableVersion(item.displayVersion);
    m_informationOnly = item.informationOnly;
    m_informationURL = item.informationURL;
    // An earlier reply still pending is dropped unanswered here.
    m_updateReply = std::move(reply);
    // This function belonged to the check, which is over; the download brings its own.
    m_cancellation = nullptr;
    setFailure(std::nullopt);
    setPhase(Phase::available);
    emit changed();

    // The wish from `installUpdate` is fulfilled here. An information-only update has nothing to
    // download, so it is not started even then.
    if (m_installRequested && !m_informationOnly) {
        beginDownload();
    } else if (!state.userInitiated) {
        // A scheduled check only tells: the version stays known, and "Update now" starts a check of
        // the user's that installs.
        const UpdateReply taken = std::exchange(m_updateReply, {});
        emit changed();
        taken(UpdateChoice::dismiss);
    }
}

void AppUpdates::noUpdateFound(const UpdateError& error, UpdateAcknowledgement acknowledgement)
{
    setAvailableVersion(std::nullopt);
    m_installRequested = false;
    m_informationOnly = false;
    m_informationURL.reset();

    // Only these two reasons mean that the user is up to date. A missing reason, one that is no
    // number or any other number ends as a failure with the error's text.
    const auto reason = integerValue(error.userInfo.value(UpdateError::noUpdateReasonKey.toString()));
    if (reason && (*reason == qint64(NoUpdateReason::onLatestVersion) ||
                   *reason == qint64(NoUpdateReason::onNewerThanLatestVersion))) {
        setPhase(Phase::upToDate);
        setFailure(std::nullopt);
        emit changed();
        acknowledgement();
        return;
    }
    // The failure is recorded before the acknowledgement, so a dismissal that follows finds the
    // `failed` phase and leaves the message standing.
    fail(error);
    acknowledgement();
}

void AppUpdates::updaterFailed(const UpdateError& error, UpdateAcknowledgement acknowledgement)
{
    fail(error);
    acknowledgement();
}

void AppUpdates::downloadStarted(std::function<void()> cancellation)
{
    m_cancellation = std::move(cancellation);
    // An expected length of 0 stands for unknown, which keeps the progress indeterminate until
    // `downloadLengthKnown` reports one.
    m_receivedBytes = 0;
    m_expectedBytes = 0;
    setProgress(std::nullopt);
    setPhase(Phase::downloading);
    emit changed();
}

void AppUpdates::downloadLengthKnown(quint64 length)
{
    m_expectedBytes = length;
    refreshDownloadProgress();
}

void AppUpdates::downloadReceived(quint64 length)
{
    // The sum stops at the largest value instead of wrapping to a small one, which would throw the
    // progress back.
    const quint64 room = std::numeric_limits<quint64>::max() - m_receivedBytes;
    m_receivedBytes += std::min(length, room);
    refreshDownloadProgress();
}

void AppUpdates::extractionStarted()
{
    // Extraction cannot be cancelled, so the download's function must not stay callable.
    m_cancellation = nullptr;
    setProgress(std::nullopt);
    setPhase(Phase::extracting);
    emit changed();
}

void AppUpdates::extractionProgressed(double progress)
{
    // An infinite or NaN value shows as indeterminate; others are held in range, so 1.2 becomes 1.
    setProgress(std::isfinite(progress) ? std::optional(std::clamp(progress, 0.0, 1.0)) : std::nullopt);
}

void AppUpdates::readyToInstall(UpdateReply reply)
{
    setProgress(std::nullopt);
    m_readyReply = std::move(reply);
    setPhase(Phase::ready);
    emit changed();
    // With the user's wish already given, the question is taken back and answered here. Otherwise
    // it stays pending until `installUpdate` takes it.
    if (m_installRequested) {
        UpdateReply taken = std::exchange(m_readyReply, {});
        emit changed();
        installReadyUpdate(std::move(taken));
    }
}

void AppUpdates::installingUpdate(bool applicationTerminated, std::function<void()> retryTermination)
{
    // Once the application has terminated there is nothing to ask again, so `restartNow` then does
    // nothing.
    m_retryTermination = applicationTerminated ? nullptr : std::move(retryTermination);
    setInstalling(true);
    setPhase(Phase::installing);
    emit changed();
}

void AppUpdates::updateInstalled(bool, UpdateAcknowledgement acknowledgement)
{
    setPhase(Phase::upToDate);
    setAvailableVersion(std::nullopt);
    acknowledgement();
}

void AppUpdates::dismissed()
{
    resetAfterDismiss();
}

void AppUpdates::showUpdateInFocus()
{
    emit revealRequested();
}

std::optional<UpdateError> AppUpdates::mayCheckNow(const UpdateCheckState&)
{
    // Covers the checks that do not begin at a button here and so miss the busy test in
    // `checkForUpdates`.
    if (busy()) {
        return UpdateError::busy();
    }
    return std::nullopt;
}

bool AppUpdates::shouldPostponeRelaunch(UpdateResume resume)
{
    // On true, `resume` is held and called when the user is idle, unless the wait is cancelled. On
    // false it is dropped uncalled, and the relaunch is left to the framework.
    return deferUntilIdle([resume] { resume(); });
}

void AppUpdates::runAborted(const UpdateError& error)
{
    // Only a run under way turns into a failure. An abort after `upToDate`, `available` or an
    // earlier failure keeps what is shown.
    if (isWorking() || m_phase == Phase::ready) {
        fail(error);
    }
    // Needed although `fail` does the same, since `fail` is skipped in the other phases.
    cancelDeferredInstall();
    setInstalling(false);
    m_installRequested = false;
    // Dropped unanswered: the framework has ended the run.
    m_updateReply = {};
    m_readyReply = {};
    m_cancellation = nullptr;
    m_retryTermination = nullptr;
    emit changed();
}

void AppUpdates::beginDownload()
{
    if (!m_updateReply.isPending()) {
        return;
    }
    // Emptying the field first keeps a second press from answering the same question again; the
    // phase already says `downloading` when the framework starts to report.
    const UpdateReply reply = std::exchange(m_updateReply, {});
    setPhase(Phase::downloading);
    setProgress(std::nullopt);
    emit changed();
    reply(UpdateChoice::install);
}

void AppUpdates::installReadyUpdate(UpdateReply reply)
{
    // The wait holds the reply: when it is cancelled, the reply goes unanswered.
    const auto action = [self = QPointer<AppUpdates>(this), reply] {
        if (self) {
            self->setPhase(Phase::installing);
        }
        reply(UpdateChoice::install);
    };
    // When the user is idle, `deferUntilIdle` does not run the action, so the same two steps
    // follow below.
    if (deferUntilIdle(action)) {
        return;
    }
    setPhase(Phase::installing);
    reply(UpdateChoice::install);
}

bool AppUpdates::deferUntilIdle(std::function<void()> action)
{
    // A new request replaces an earlier wait, so two held actions never run one after the other.
    cancelDeferredInstall();
    // Raised before the busy test and kept up during the wait, so that no new dictation or
    // translation begins ahead of the installation.
    setInstalling(true);
    if (!busy()) {
        return false;
    }
    setPhase(Phase::waiting);
    CancellationSource source;
    // The stored source is how `cancelDeferredInstall` reaches the token that the wait below was
    // given.
    m_deferredInstall = source;
    waitUntilIdle(QPointer<AppUpdates>(this), m_dependencies.clock, source.token(), std::move(action));
    return true;
}

// Nobody awaits the task, so it takes its arguments by value: references would dangle once
// `deferUntilIdle` returns. The weak `self` lets the driver go away during a wait.
QCoro::Task<void> AppUpdates::waitUntilIdle(QPointer<AppUpdates> self, std::shared_ptr<Clock> clock,
                                            CancellationToken token, std::function<void()> action)
{
    // Throwing is what ends the poll early. `action` is thus reached only after a look that found
    // the driver alive, the token uncancelled and the user idle.
    const std::function<bool()> idle = [self, token] {
        if (!self || token.isCancelled()) {
            throw CancellationError();
        }
        return !self->busy();
    };
    auto waiting = pollUntil(clock, idlePollInterval, Clock::Duration::max(), idle, token);
    try {
        co_await waiting;
    } catch (const CancellationError&) {
        co_return;
    }
    action();
}

void AppUpdates::cancelDeferredInstall()
{
    if (m_deferredInstall) {
        m_deferredInstall->cancel();
        m_deferredInstall.reset();
    }
}

void AppUpdates::fail(const UpdateError& error)
{
    // Ends the wait and the wish to install but keeps the available version and any pending reply,
    // which a retry through `installUpdate` can still answer.
    cancelDeferredInstall();
    m_installRequested = false;
    setInstalling(false);
    m_informationOnly = false;
    m_informationURL.reset();
    // The text comes before the phase, so a listener to `phaseChanged` already reads the right
    // message.
    setFailure(error.localizedDescription);
    setPhase(Phase::failed);
    emit changed();
}

void AppUpdates::refreshDownloadProgress()
{
    // Without a known length there is no fraction, and the division below would be by zero.
    if (m_expectedBytes == 0) {
        setProgress(std::nullopt);
        return;
    }
    // Capped at 1 in case more arrives than was announced. After 0.500 was published, 0.503 is
    // held back and 0.506 goes out; exactly 1 always passes, so the end is not lost to the step
    // size.
    const double fraction = std::min(double(m_receivedBytes) / double(m_expectedBytes), 1.0);
    // Small steps only move the counters: the views need not be rebuilt for each block.
    if (!m_progress || fraction == 1.0 || std::abs(fraction - *m_progress) >= 0.005) {
        setProgress(fraction);
    }
}

void AppUpdates::resetAfterDismiss()
{
    cancelDeferredInstall();
    // Dropped unanswered: the run is over.
    m_updateReply = {};
    m_readyReply = {};
    m_cancellation = nullptr;
    m_retryTermination = nullptr;
    m_installRequested = false;
    setInstalling(false);
    setProgress(std::nullopt);
    // A failure or an up-to-date answer stays for the user to read. Other phases belong to the
    // ended run and fall back to `available` while a version is known, else to `idle`.
    if (m_phase != Phase::failed && m_phase != Phase::upToDate) {
        setPhase(m_availableVersion ? Phase::available : Phase::idle);
    }
    emit changed();
}

void AppUpdates::setCanCheck(bool value)
{
    // This and the following setters stay silent on an equal value. The pending replies have no
    // setter, which is why the methods that change them emit `changed` themselves.
    if (m_canCheck != value) {
        m_canCheck = value;
        emit canCheckChanged();
        emit changed();
    }
}

void AppUpdates::setAvailableVersion(std::optional<QString> value)
{
    if (m_availableVersion != value) {
        m_availableVersion = std::move(value);
        emit availableVersionChanged();
        emit changed();
    }
}

void AppUpdates::setAutomaticallyChecksValue(bool value)
{
    if (m_automaticallyChecks != value) {
        m_automaticallyChecks = value;
        emit automaticallyChecksChanged();
        emit changed();
    }
}

void AppUpdates::setInstalling(bool value)
{
    if (m_installing != value) {
        m_installing = value;
        emit installingChanged();
        emit changed();
    }
}

void AppUpdates::setFailure(std::optional<QString> value)
{
    if (m_failure != value) {
        m_failure = std::move(value);
        emit failureChanged();
        emit changed();
    }
}

void AppUpdates::setPhase(Phase value)
{
    // One action may set several fields, and each emits `changed` on its own, so a listener can
    // see a new phase beside fields that are still to be updated.
    if (m_phase != value) {
        m_phase = value;
        emit phaseChanged();
        emit changed();
    }
}

void AppUpdates::setProgress(std::optional<double> value)
{
    // Two empty values are equal, so repeated indeterminate reports cause no signal.
    if (m_progress != value) {
        m_progress = value;
        emit progressChanged();
        emit changed();
    }
}
