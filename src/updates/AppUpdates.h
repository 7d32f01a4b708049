#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "updates/UpdateFramework.h"
#include "updates/UserActivity.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The one update driver of the application: it creates the software-update framework's updater,
// answers every question the framework asks of the user-interface side and of the host application,
// and turns the framework's reports into a small published state that the status menu and the update
// views show. It opens no window of its own; a question waits until the user presses a button.
//
// While the user is busy (`busy`, as the user activity answers: recording a dictation, translating
// or an account operation), no check starts and no installation or relaunch happens: a check is
// refused with a message, and an installation waits, polling every 0.25 s on the clock, until the
// user is idle. From the moment an installation or relaunch is asked for until the run fails, is
// aborted or dismissed, `installing` is true, and the central model starts neither a dictation nor
// a translation while it is.
//
// Lives on the UI thread; every published field has a change signal, and `changed` follows every
// change of any of them (and of the pending questions the views read).
class AppUpdates : public QObject, private UpdateUserDriver, private UpdateFrameworkDelegate
{
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(QString availableVersion READ availableVersionText NOTIFY availableVersionChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)
    Q_PROPERTY(QString failure READ failureText NOTIFY failureChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QVariant progress READ progressValue NOTIFY progressChanged)

public:
    enum class Phase
    {
        idle,
        checking,
        available,
        downloading,
        extracting,
        ready,
        waiting,
        installing,
        upToDate,
        failed,
    };
    Q_ENUM(Phase)

    // The environment variable of a test host: no updater is made under one.
    static constexpr const char* testHostVariable = "XCTestConfigurationFilePath";
    // How often a deferred installation looks whether the user is idle again.
    static constexpr Clock::Duration idlePollInterval = std::chrono::milliseconds(250);

    using URLOpener = std::function<bool(const QUrl&)>;

    struct Dependencies
    {
        // Makes the updater when the driver starts.
        UpdateFrameworkFactory makeUpdater;
        // The clock of the idle poll.
        std::shared_ptr<Clock> clock;
        // Shows the page of an information-only update in the user's browser.
        URLOpener openURL;
    };

    explicit AppUpdates(Dependencies dependencies, QObject* parent = nullptr);
    ~AppUpdates() override;

    // Published state.
    bool canCheck() const { return m_canCheck; }
    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    bool automaticallyChecks() const { return m_automaticallyChecks; }
    bool installing() const { return m_installing; }
    const std::optional<QString>& failure() const { return m_failure; }
    Phase phase() const { return m_phase; }
    // 0 to 1 of the download or extraction; none while indeterminate.
    std::optional<double> progress() const { return m_progress; }

    // Is the user busy now? What the user activity set last answers; false without one.
    bool busy() const;
    // Asked by busy from now on; none: the user is never busy. The activity must outlive the driver
    // or be replaced by none before it goes.
    void setUserActivity(const UserActivity* activity) { m_userActivity = activity; }

    // False in a build that carries no update feed: nothing about updates shows until the user asks
    // to check, and the check then answers why there are none.
    bool isSetUp() const { return !m_notSetUp.has_value(); }

    // Derived values.
    bool isWorking() const;
    // Whether the update card shows: never in a build without a feed, where nothing can be retried.
    bool hasUpdateActivity() const;
    // A check's answer that leaves nothing to do: up to date, or why a build without a feed has no
    // updates. Shown as a line of text, without a card.
    bool hasPlainAnswer() const;
    bool canCancel() const;
    QString statusText() const;
    QString actionTitle() const;

    // What the views read besides the published state.
    bool hasPendingUpdateReply() const { return m_updateReply.isPending(); }
    bool hasPendingReadyReply() const { return m_readyReply.isPending(); }
    bool canRetryTermination() const { return bool(m_retryTermination); }
    bool informationOnly() const { return m_informationOnly; }
    // The updater, once started.
    UpdateFramework* updater() const { return m_updater.get(); }

    // Creates and starts the updater; nothing when `flag` is false, when it exists already, or under
    // a test host.
    void start(bool flag);
    // The user asks to check.
    void checkForUpdates();
    // The user presses the action button.
    void installUpdate();
    void cancelUpdate();
    void restartNow();
    // The automatic-check switch: sets the updater's setting; the published value follows it.
    void setAutomaticallyChecks(bool value);

signals:
    void canCheckChanged();
    void availableVersionChanged();
    void automaticallyChecksChanged();
    void installingChanged();
    void failureChanged();
    void phaseChanged();
    void progressChanged();
    // After every change of the state above or of the pending questions.
    void changed();
    // The update section is to be brought into view: the user asked to check, or the updater shows
    // an update in focus.
    void revealRequested();

private:
    // The user-interface driver.
    void permissionForAutomaticChecks(UpdatePermissionReply reply) override;
    void userInitiatedCheckStarted(std::function<void()> cancellation) override;
    void updateFound(const UpdateItem& item, const UpdateCheckState& state, UpdateReply reply) override;
    void noUpdateFound(const UpdateError& error, UpdateAcknowledgement acknowledgement) override;
    void updaterFailed(const UpdateError& error, UpdateAcknowledgement acknowledgement) override;
    void downloadStarted(std::function<void()> cancellation) override;
    void downloadLengthKnown(quint64 length) override;
    void downloadReceived(quint64 length) override;
    void extractionStarted() override;
    void extractionProgressed(double progress) override;
    void readyToInstall(UpdateReply reply) override;
    void installingUpdate(bool applicationTerminated, std::function<void()> retryTermination) override;
    void updateInstalled(bool relaunched, UpdateAcknowledgement acknowledgement) override;
    void dismissed() override;
    void showUpdateInFocus() override;

    // The delegate.
    std::optional<UpdateError> mayCheckNow(const UpdateCheckState& state) override;
    bool shouldPostponeRelaunch(UpdateResume resume) override;
    void runAborted(const UpdateError& error) override;

    void beginDownload();
    void installReadyUpdate(UpdateReply reply);
    // Runs `action` once the user is idle; returns whether it had to wait.
    bool deferUntilIdle(std::function<void()> action);
    void cancelDeferredInstall();
    void fail(const UpdateError& error);
    void refreshDownloadProgress();
    void resetAfterDismiss();

    static QCoro::Task<void> waitUntilIdle(QPointer<AppUpdates> self, std::shared_ptr<Clock> clock,
                                           CancellationToken token, std::function<void()> action);

    QString availableVersionText() const { return m_availableVersion.value_or(QString()); }
    QString failureText() const { return m_failure.value_or(QString()); }
    QVariant progressValue() const { return m_progress ? QVariant(*m_progress) : QVariant(); }

    void setCanCheck(bool value);
    void setAvailableVersion(std::optional<QString> value);
    void setAutomaticallyChecksValue(bool value);
    void setInstalling(bool value);
    void setFailure(std::optional<QString> value);
    void setPhase(Phase value);
    void setProgress(std::optional<double> value);

    Dependencies m_dependencies;
    const UserActivity* m_userActivity = nullptr;

    bool m_canCheck = false;
    std::optional<QString> m_availableVersion;
    bool m_automaticallyChecks = true;
    bool m_installing = false;
    std::optional<QString> m_failure;
    Phase m_phase = Phase::idle;
    std::optional<double> m_progress;

    std::unique_ptr<UpdateFramework> m_updater;
    QList<QMetaObject::Connection> m_observations;
    std::optional<CancellationSource> m_deferredInstall;
    UpdateReply m_updateReply;
    UpdateReply m_readyReply;
    std::function<void()> m_cancellation;
    std::function<void()> m_retryTermination;
    bool m_installRequested = false;
    // Why this build has no updates, when it carries no feed.
    std::optional<QString> m_notSetUp;
    bool m_informationOnly = false;
    std::optional<QUrl> m_informationURL;
    quint64 m_expectedBytes = 0;
    quint64 m_receivedBytes = 0;
};
