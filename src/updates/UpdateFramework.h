#pragma once

#include "updates/UpdateCallback.h"
#include "updates/UpdateError.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// What the driver reads of an update the framework found.
struct UpdateItem
{
    // The version that orders releases ("1.4.2") and the one shown to the user ("1.4").
    QString version;
    QString displayVersion;
    // Nothing can be downloaded and installed here (a page tells about it): the release carries no
    // archive, or this installation is not one the program may replace itself.
    bool informationOnly = false;
    // The page of the release.
    std::optional<QUrl> informationURL;
};

// How a check came about.
struct UpdateCheckState
{
    // The user asked for it (otherwise it is a scheduled check).
    bool userInitiated = false;
};

// The user-interface side of an update run: every report of the framework, in the order of a run,
// and every question it asks the user. Called on the UI thread. A question carries a one-shot reply
// (UpdateCallback); cancellation and retry callbacks may be called at any time, also after the run.
class UpdateUserDriver
{
public:
    virtual ~UpdateUserDriver() = default;

    // May the framework check by itself from now on (asked once, before the first scheduled check)?
    virtual void permissionForAutomaticChecks(UpdatePermissionReply reply) = 0;
    // A check the user asked for has started; `cancellation` stops it.
    virtual void userInitiatedCheckStarted(std::function<void()> cancellation) = 0;
    virtual void updateFound(const UpdateItem& item, const UpdateCheckState& state, UpdateReply reply) = 0;
    // The check found nothing to install; `error` says why (UpdateError::noUpdateReasonKey).
    virtual void noUpdateFound(const UpdateError& error, UpdateAcknowledgement acknowledgement) = 0;
    virtual void updaterFailed(const UpdateError& error, UpdateAcknowledgement acknowledgement) = 0;
    // The archive's download has started; `cancellation` stops it.
    virtual void downloadStarted(std::function<void()> cancellation) = 0;
    virtual void downloadLengthKnown(quint64 length) = 0;
    virtual void downloadReceived(quint64 length) = 0;
    virtual void extractionStarted() = 0;
    virtual void extractionProgressed(double progress) = 0;
    // The update is unpacked and checked; installing it relaunches the application.
    virtual void readyToInstall(UpdateReply reply) = 0;
    // The update is being installed; unless the application has already quit, the framework has asked
    // it to, and `retryTermination` asks again.
    virtual void installingUpdate(bool applicationTerminated, std::function<void()> retryTermination) = 0;
    // The application runs the update it installed.
    virtual void updateInstalled(bool relaunched, UpdateAcknowledgement acknowledgement) = 0;
    // The run is over, whatever its outcome.
    virtual void dismissed() = 0;
    // The user asked to check while a found update waits for an answer: bring it into view.
    virtual void showUpdateInFocus() = 0;
};

// The host application's side of an update run. Called on the UI thread.
class UpdateFrameworkDelegate
{
public:
    virtual ~UpdateFrameworkDelegate() = default;

    // May a check (of either kind) run now? An error refuses it.
    virtual std::optional<UpdateError> mayCheckNow(const UpdateCheckState& state) = 0;
    // Should the relaunch into the installed update wait? When the answer is true the framework waits
    // until `resume` is called; a resume that is dropped ends the run instead.
    virtual bool shouldPostponeRelaunch(UpdateResume resume) = 0;
    // The run ended early with `error`.
    virtual void runAborted(const UpdateError& error) = 0;
};

// The software-update framework as the driver sees it: an updater that checks a feed by itself or
// when asked, and reports to its user driver and delegate. Lives on the UI thread.
class UpdateFramework : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~UpdateFramework() override = default;

    // Starts the updater (scheduled checks, the report of an update installed by the last run).
    // Throws UpdateError when it cannot work at all.
    virtual void start() = 0;

    // Whether a check can be made now (started, and no run under way).
    virtual bool canCheckForUpdates() const = 0;
    // Whether the updater checks by itself, once a day. Kept across launches.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;

    // A check the user asked for. While a found update waits for the user it is brought into focus
    // instead.
    virtual void checkForUpdates() = 0;

signals:
    void canCheckForUpdatesChanged(bool value);
    void automaticallyChecksForUpdatesChanged(bool value);
};

// Makes the updater that talks to this driver and delegate.
using UpdateFrameworkFactory =
    std::function<std::unique_ptr<UpdateFramework>(UpdateUserDriver& driver, UpdateFrameworkDelegate& delegate)>;
