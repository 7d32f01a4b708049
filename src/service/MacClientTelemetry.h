#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "core/InputIssue.h"
#include "core/TranslationMode.h"
#include "core/WrenikClientContext.h"
#include "service/ServiceContext.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class HttpTransport;
class InputCredentialStore;
class WrenikRequestFailure;

// Client-side failures of the application (failed service requests, sign-in and token errors,
// dictation issues, translation-session errors) as small error events, de-duplicated, queued and
// sent in batches to the service's telemetry endpoint.
//
// An event never carries anything personal: only classes of failure, route labels without ids,
// request ids, HTTP statuses and flags. No message, e-mail address, token, text or audio of the
// user ever reaches it.
//
// Lives on the UI thread. Failed service requests reach it through the NotificationCenter; uploads go
// on a network session of its own with short time-outs, one batch at a time; nothing is logged and
// nothing is shown, and a failed upload is retried once.
class MacClientTelemetry : public QObject
{
    Q_OBJECT
public:
    static constexpr char enabledVariableName[] = "WRENIK_CLIENT_TELEMETRY_ENABLED";
    static constexpr QStringView disabledArgument = u"-WrenikClientTelemetryDisabled";
    static constexpr QStringView syntheticProbeArgument = u"-WrenikClientTelemetrySyntheticProbe";
    static constexpr QStringView eventsPath = u"client-telemetry/events";
    static constexpr QStringView schemaVersion = u"corvane.client_telemetry.v1";

    // Two events of the same key within this window are one.
    static constexpr Clock::Duration dedupeWindow = std::chrono::seconds(60);
    static constexpr qsizetype maximumQueuedEvents = 64;
    // Most de-duplication keys, and most request ids, remembered at once.
    static constexpr qsizetype maximumRemembered = 120;
    static constexpr qsizetype maximumBatchEvents = 20;
    // After an event is queued, and after an answer that needs no retry.
    static constexpr Clock::Duration flushDelay = std::chrono::seconds(2);
    // After a failed upload.
    static constexpr Clock::Duration retryDelay = std::chrono::seconds(15);
    // The telemetry session gives up on a silent request and on a whole upload this soon.
    static constexpr std::chrono::milliseconds requestTimeout{1500};
    static constexpr std::chrono::milliseconds uploadTimeout{3000};

    // One error event.
    struct Event
    {
        QUuid id;
        QDateTime date;
        QString kind;
        QString reason;
        QString surface;
        QString phase;
        QString route;
        std::optional<QString> requestID;
        std::optional<qint64> status;
        bool recoverable = false;
        bool synthetic = false;
        // Failed uploads of this event so far.
        int attempts = 0;
    };

    // What the process was started with, as far as the switches go.
    struct LaunchEnvironment
    {
        // The value of WRENIK_CLIENT_TELEMETRY_ENABLED; none when the variable is not set.
        std::optional<QString> enabledVariable;
        QStringList arguments;

        // The running process's environment and launch arguments.
        static LaunchEnvironment current();
    };

    struct Dependencies
    {
        // Read for the bearer token of an upload; telemetry never refreshes a session.
        std::shared_ptr<InputCredentialStore> credentials;
        // The endpoint uploads go to, the identity they carry and the clock; the context's transport
        // is never used, telemetry keeps a session of its own.
        ServiceContext context;
        // None: a session of telemetry's own with the short time-outs above.
        std::shared_ptr<HttpTransport> session;
        std::function<LaunchEnvironment()> launchEnvironment = &LaunchEnvironment::current;
        // When false, events are queued but no flush is ever scheduled.
        bool automaticallyFlush = true;
    };

    explicit MacClientTelemetry(Dependencies dependencies, QObject* parent = nullptr);
    ~MacClientTelemetry() override;

    // Switches telemetry on or off. The environment variable set to "0", "false", "no" or "off" (any
    // case), or the launch argument -WrenikClientTelemetryDisabled, keeps it off whatever is asked.
    // Off forgets everything queued and stops observing failed requests.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Records the synthetic probe event when the launch arguments ask for it.
    void sendProbeIfRequested();

    // A sign-in, registration or token failure. Cancellations (also any error while `task` is
    // cancelled) are not failures and record nothing.
    void recordIdentityError(const std::exception_ptr& error, const CancellationToken& task = {});
    // A dictation issue; returns the id of the event it is known under, for the caller to keep with
    // the issue, or none when nothing was queued.
    std::optional<QUuid> recordInputFailure(const InputIssue& issue,
                                            const std::optional<QString>& requestID = std::nullopt);
    // A failure of a translation session of the mode. Cancellations record nothing.
    void recordTranslationError(const std::exception_ptr& error, TranslationMode mode,
                                const CancellationToken& task = {});
    // A failed service request, as the NotificationCenter announces it.
    void recordFailure(const WrenikRequestFailure& failure);

    // De-duplicates and queues; returns the id under which the event is known, or none when it was
    // not queued (telemetry off, queue or memory full).
    std::optional<QUuid> record(Event event);

    // Forgets everything queued and remembered and cancels the pending flush. A batch in flight is
    // not interrupted, but its answer is then ignored.
    void reset();

    // The telemetry kind of each dictation issue kind.
    static QString issueKindLabel(InputIssue::Kind kind);
    // Kind, reason, surface, phase and route joined by "|".
    static QString dedupeKey(const Event& event);

    const QList<Event>& events() const { return m_events; }
    bool isSending() const { return m_sending; }
    bool hasPendingFlush() const { return m_flushTask.has_value(); }
    bool isObservingFailures() const { return static_cast<bool>(m_observer); }
    HttpTransport& session() const { return *m_session; }

private:
    struct Remembered
    {
        QDateTime date;
        QUuid id;
    };

    // Arranges the next flush after `delay`, unless one is pending, a batch is in flight or the queue
    // is empty. A pending flush is never brought forward.
    void scheduleFlush(Clock::Duration delay);
    // Sends the first batch of the queue and handles its answer. Never throws.
    QCoro::Task<void> flush();

    Event makeEvent(QString kind, QString reason, QString surface, QString phase, QString route) const;
    void forgetOlderThanWindow(const QDateTime& now);
    void handleAnswer(QList<Event> batch, const QUuid& generation, bool delivered);
    static QCoro::Task<void> flushAfter(QPointer<MacClientTelemetry> self, std::shared_ptr<Clock> clock,
                                        Clock::Duration delay, CancellationSource source);

    QUrl m_endpoint;
    WrenikClientContext m_client;
    std::shared_ptr<HttpTransport> m_session;
    std::shared_ptr<InputCredentialStore> m_credentials;
    std::shared_ptr<Clock> m_clock;
    std::function<LaunchEnvironment()> m_launchEnvironment;
    bool m_automaticallyFlush = true;
    bool m_enabled = false;
    QMetaObject::Connection m_observer;
    std::optional<CancellationSource> m_flushTask;
    bool m_sending = false;
    QUuid m_generation = QUuid::createUuid();
    QHash<QString, Remembered> m_recent;
    QHash<QString, Remembered> m_requestIDs;
    QList<Event> m_events;
};

// The JSON that telemetry sends, built from values alone.
namespace TelemetryBatch {

// The compact JSON of a batch of events of this client, stamped `sentAt`.
QByteArray batchBody(const QList<MacClientTelemetry::Event>& events, const WrenikClientContext& client,
                     const QDateTime& sentAt);
QJsonObject eventObject(const MacClientTelemetry::Event& event);
QJsonObject clientObject(const WrenikClientContext& client);

} // namespace TelemetryBatch
