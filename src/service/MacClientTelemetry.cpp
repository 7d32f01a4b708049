/*
 * Reduces failures to events made of fixed labels and uploads them in the background. The record
 * methods build an event, record() drops duplicates and queues the rest, and scheduleFlush() arms
 * one delayed flush. That flush takes a batch off the queue, sends it through sendBatch() and
 * passes the outcome to handleAnswer(), which drops or requeues the batch and arms the next flush.
 * m_flushTask and m_sending keep this to one timer and one upload, and m_generation tells whether
 * a reset came between sending and answer. Events recorded before setEnabled(true) are dropped.
 */
#include "service/MacClientTelemetry.h"

#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/ErrorAs.h"
#include "core/HttpRequest.h"
#include "core/NotificationCenter.h"
#include "core/TranslationServiceError.h"
#include "core/URLError.h"
#include "core/UuidText.h"
#include "core/WrenikRequestFailure.h"
#include "service/HttpTransport.h"
#include "service/MacAuthError.h"
#include "service/MacProviderError.h"
#include "store/InputCredentialStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString eventBody = QStringLiteral("Client operation failed");

QString lowerCaseUUID(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

// "2026-05-01T09:30:00Z": UTC, whole seconds.
QString internetDateTime(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    return utc.addMSecs(-utc.time().msec()).toString(Qt::ISODate);
}

// A release identifier worth reporting: 7 to 64 hexadecimal digits, sent in lower case.
std::optional<QString> reportedReleaseSHA(const std::optional<QString>& release)
{
    // "ABC1234" is reported as "abc1234", while "abc123" has only six digits and is left out of
    // the batch.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{7,64}$"));
    if (!release || !pattern.match(*release).hasMatch()) {
        return std::nullopt;
    }
    return release->toLower();
}

// Stopped work is no failure: the caller's cancelled task, a cancelled transfer, a CancellationError.
bool isStopped(const std::exception_ptr& error, const CancellationToken& task)
{
    return task.isCancelled() || isCancellation(error);
}

// The telemetry kind of an error nothing more specific explains.
QString issueLabelOf(const std::exception_ptr& error)
{
    // Uses the sorting of exceptions that InputIssue does, so that sign-in and translation errors
    // end up with the same set of kinds as dictation issues.
    return MacClientTelemetry::issueKindLabel(InputIssue(error, InputIssue::Stage::processing).kind);
}

double secondsSince1970(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

// Sends one encoded batch and tells whether it was delivered: an answer other than 429 or 5xx, also
// a refusal, counts as delivered; a transport failure does not. Touches no telemetry state, so that
// the instance may go away while the batch is in flight.
QCoro::Task<bool> sendBatch(QUrl endpoint, WrenikClientContext client,
                            std::shared_ptr<InputCredentialStore> credentials, std::shared_ptr<Clock> clock,
                            std::shared_ptr<HttpTransport> session, QByteArray body)
{
    // No exception leaves this coroutine: flush() awaits it without a catch, and an escaping error
    // would skip handleAnswer() and leave m_sending set, which blocks all later uploads.
    try {
        QUrl url = std::move(endpoint);
        // Extends the endpoint's own path instead of replacing it: "/api" becomes
        // "/api/client-telemetry/events".
        url.setPath(url.path() + u'/' + MacClientTelemetry::eventsPath.toString());
        HttpRequest request(url, QByteArrayLiteral("POST"));
        client.apply(request);
        request.body = std::move(body);
        request.timeout = MacClientTelemetry::requestTimeout;
        request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));

        // Only a session that is still valid is sent along; telemetry never starts a refresh.
        std::optional<InputCredentials> stored;
        // A missing store or a failed load costs only the Authorization header; the batch is still
        // sent. The lambda holds its own reference to the store while it runs in the background.
        if (credentials) {
            try {
                auto loading = Background::run([credentials] { return credentials->load(); });
                stored = co_await std::move(loading);
            } catch (...) {
                stored.reset();
            }
        }
        // There is no safety margin: a token that expires at second 1000 is sent at 999.9 and left
        // out at 1000.
        if (stored && stored->expiresAt > secondsSince1970(clock->now())) {
            request.setHeader(QByteArrayLiteral("Authorization"), "Bearer " + stored->accessToken.toUtf8());
        }

        auto sending = session->send(std::move(request));
        const HttpResponse response = co_await std::move(sending);
        // 200 and 400 give true and end the batch; 429 and 503 give false and lead to the retry in
        // handleAnswer().
        co_return !(response.status == 429 || response.status >= 500);
    } catch (...) {
        co_return false;
    }
}

} // namespace

MacClientTelemetry::LaunchEnvironment MacClientTelemetry::LaunchEnvironment::current()
{
    LaunchEnvironment environment;
    if (qEnvironmentVariableIsSet(enabledVariableName)) {
        environment.enabledVariable = qEnvironmentVariable(enabledVariableName);
    }
    // The argument list belongs to the application object, so without one the list stays empty and
    // no launch switch applies.
    if (QCoreApplication::instance()) {
        environment.arguments = QCoreApplication::arguments();
    }
    return environment;
}

MacClientTelemetry::MacClientTelemetry(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_endpoint(std::move(dependencies.context.endpoint)),
      m_client(std::move(dependencies.context.client)), m_session(std::move(dependencies.session)),
      m_credentials(std::move(dependencies.credentials)), m_clock(std::move(dependencies.context.clock)),
      m_launchEnvironment(std::move(dependencies.launchEnvironment)),
      m_automaticallyFlush(dependencies.automaticallyFlush)
{
    // The clock is a precondition: event dates, the de-duplication window, the token check and the
    // flush delay all use it without a null test.
    Q_ASSERT(m_clock);
    if (!m_session) {
        HttpTransport::Options options;
        options.requestTimeout = requestTimeout;
        options.resourceTimeout = uploadTimeout;
        m_session = std::make_shared<HttpTransport>(options);
    }
    // An explicitly empty function is replaced here, because setEnabled() and
    // sendProbeIfRequested() call it unchecked.
    if (!m_launchEnvironment) {
        m_launchEnvironment = &LaunchEnvironment::current;
    }
}

MacClientTelemetry::~MacClientTelemetry()
{
    // The waiting flushAfter() holds its own copy of the source. Cancelling makes it return even
    // if it resumes right here, while its QPointer to this object is still set.
    if (m_flushTask) {
        m_flushTask->cancel();
    }
}

void MacClientTelemetry::setEnabled(bool enabled)
{
    const LaunchEnvironment launch = m_launchEnvironment();
    // The switches can only lower the request: setEnabled(true) with the variable at "OFF" ends
    // off, and setEnabled(false) with "1" stays off.
    bool on = enabled;
    if (launch.enabledVariable) {
        const QString value = launch.enabledVariable->toLower();
        if (value == u"0" || value == u"false" || value == u"no" || value == u"off") {
            on = false;
        }
    }
    if (launch.arguments.contains(disabledArgument.toString())) {
        on = false;
    }

    if (!on) {
        // A failure already posted to the event loop can still arrive after the disconnect; with
        // this flag cleared, record() turns it away.
        m_enabled = false;
        reset();
        if (m_observer) {
            disconnect(m_observer);
            m_observer = {};
        }
        return;
    }
    m_enabled = true;
    // Repeated calls keep the one connection; a second one would deliver each failure twice.
    if (!m_observer) {
        // Queued even for a poster on this thread: the reporter's call returns first, and the event
        // is recorded from the event loop, never inside the failing request's code.
        m_observer = connect(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure, this,
                             &MacClientTelemetry::recordFailure, Qt::QueuedConnection);
    }
}

// Goes through record() like other events, so telemetry must be switched on first or the probe is
// dropped.
void MacClientTelemetry::sendProbeIfRequested()
{
    if (!m_launchEnvironment().arguments.contains(syntheticProbeArgument.toString())) {
        return;
    }
    Event event = makeEvent(QStringLiteral("unknown"), QStringLiteral("unknown"), QStringLiteral("http"),
                            QStringLiteral("preflight"), QStringLiteral("/client-telemetry/probe"));
    event.synthetic = true;
    record(std::move(event));
}

void MacClientTelemetry::recordIdentityError(const std::exception_ptr& error, const CancellationToken& task)
{
    if (isStopped(error, task)) {
        return;
    }
    const std::optional<MacProviderError> providerError = errorAs<MacProviderError>(error);
    if (providerError && providerError->kind == MacProviderError::Kind::cancelled) {
        // The user closed the sign-in.
        return;
    }
    // A refusal of the identity service (sign-in, code or reset) is an authentication failure.
    const QString kind = errorAs<MacAuthError>(error) ? QStringLiteral("auth") : issueLabelOf(error);
    // The kind doubles as the reason, so a second refused sign-in within the window has the same
    // key, "auth|auth|token|post|/identity", and is not queued again.
    record(makeEvent(kind, kind, QStringLiteral("token"), QStringLiteral("post"), QStringLiteral("/identity")));
}

std::optional<QUuid> MacClientTelemetry::recordInputFailure(const InputIssue& issue,
                                                            const std::optional<QString>& requestID)
{
    // The stage goes into both phase and route, so the same kind of issue at two stages makes two
    // separate events.
    const QString phase = InputIssue::rawValue(issue.stage);
    Event event =
        makeEvent(issueKindLabel(issue.kind), QStringLiteral("input_") + InputIssue::rawValue(issue.kind).toLower(),
                  QStringLiteral("keyboard"), phase, QStringLiteral("/keyboard-input/") + phase);
    event.requestID = requestID;
    // Delivery issues count as recoverable even when the issue does not report its input as
    // retained.
    event.recoverable = issue.retainedInput || issue.stage == InputIssue::Stage::delivery;
    return record(std::move(event));
}

void MacClientTelemetry::recordTranslationError(const std::exception_ptr& error, TranslationMode mode,
                                                const CancellationToken& task)
{
    if (isStopped(error, task)) {
        return;
    }
    const std::optional<TranslationServiceError> serviceError = errorAs<TranslationServiceError>(error);
    const QString kind =
        serviceError ? TranslationServiceError::rawValue(serviceError->telemetryKind) : issueLabelOf(error);
    const QString surface = mode == TranslationMode::media ? QStringLiteral("ws") : QStringLiteral("rtc");
    record(makeEvent(kind, kind, surface, QStringLiteral("runtime"), QStringLiteral("/translation/") + rawValue(mode)));
}

// Takes the labels over unchanged, so the reporter must supply route labels without ids;
// recoverable keeps its default of false.
void MacClientTelemetry::recordFailure(const WrenikRequestFailure& failure)
{
    Event event = makeEvent(failure.kind, failure.reason, failure.surface, failure.phase, failure.route);
    event.requestID = failure.requestID;
    event.status = failure.status;
    record(std::move(event));
}

std::optional<QUuid> MacClientTelemetry::record(Event event)
{
    if (!m_enabled) {
        return std::nullopt;
    }
    // Has to come before the look-ups, or an outdated entry would still swallow the event. It also
    // frees places that count towards the limit below.
    forgetOlderThanWindow(m_clock->now());

    // A known request id decides before the key does: the same request reported again with another
    // reason or surface still gets the first event's id.
    if (event.requestID) {
        const auto known = m_requestIDs.constFind(*event.requestID);
        if (known != m_requestIDs.cend()) {
            return known->id;
        }
    }
    // Only request ids that are UUIDs are remembered: anything else could be arbitrary text.
    const bool remembersRequestID =
        event.requestID && UuidText::parse(*event.requestID).has_value() && m_requestIDs.size() < maximumRemembered;

    const QString key = dedupeKey(event);
    const auto recent = m_recent.constFind(key);
    if (recent != m_recent.cend()) {
        // The window counts from the first event of the key: its date is not renewed.
        if (remembersRequestID) {
            // The entry pairs the new date with the old id and so can outlive the key. With a
            // first event at second 0 and a duplicate at second 50, the key expires at 60, but
            // this request id leads to the first event until 110.
            m_requestIDs.insert(*event.requestID, Remembered{event.date, recent->id});
        }
        return recent->id;
    }

    // Tested after the look-ups, so duplicates get their id even when the queue is full. A refused
    // event is not remembered, so a later one with its key can be queued once there is room.
    if (m_events.size() >= maximumQueuedEvents || m_recent.size() >= maximumRemembered) {
        return std::nullopt;
    }
    m_recent.insert(key, Remembered{event.date, event.id});
    // When 120 request ids are already held, the event is queued all the same; only the later
    // look-up by its request id is lost.
    if (remembersRequestID) {
        m_requestIDs.insert(*event.requestID, Remembered{event.date, event.id});
    }
    const QUuid id = event.id;
    m_events.append(std::move(event));
    scheduleFlush(flushDelay);
    return id;
}

void MacClientTelemetry::reset()
{
    // The new generation makes handleAnswer() discard a batch in flight instead of requeueing it.
    // m_sending is left alone, because that upload is still running and its answer clears the
    // flag.
    m_generation = QUuid::createUuid();
    if (m_flushTask) {
        m_flushTask->cancel();
        m_flushTask.reset();
    }
    m_events.clear();
    m_recent.clear();
    m_requestIDs.clear();
}

QString MacClientTelemetry::issueKindLabel(InputIssue::Kind kind)
{
    using Kind = InputIssue::Kind;
    // The kinds chosen here also set the severity: eventObject() sends "server", "unknown" and
    // "recoverable_runtime" as ERROR and the others as WARN.
    switch (kind) {
    case Kind::noTarget:
    case Kind::selectionRequired:
    case Kind::recordingTooLong:
    case Kind::secureTarget:
    case Kind::noSpeech:
        return QStringLiteral("validation");
    case Kind::accessibility:
    case Kind::microphonePermission:
    case Kind::shortcut:
        return QStringLiteral("permission");
    case Kind::microphoneUnavailable:
    case Kind::settingsConflict:
    case Kind::unavailable:
    case Kind::targetChanged:
    case Kind::pasteUnconfirmed:
        return QStringLiteral("business");
    case Kind::network:
        return QStringLiteral("network");
    case Kind::service:
        return QStringLiteral("server");
    case Kind::signIn:
        return QStringLiteral("auth");
    case Kind::storage:
        return QStringLiteral("recoverable_runtime");
    case Kind::unknown:
        return QStringLiteral("unknown");
    }
    Q_UNREACHABLE();
    return QStringLiteral("unknown");
}

QString MacClientTelemetry::dedupeKey(const Event& event)
{
    // Status and request id are not part of the key: a 500 and a 503 with the same five labels
    // within the window are one event, which carries the status of the first.
    return QStringList{event.kind, event.reason, event.surface, event.phase, event.route}.join(u'|');
}

void MacClientTelemetry::scheduleFlush(Clock::Duration delay)
{
    // Events recorded at seconds 0 and 1 share the timer of the first and leave together at second
    // 2. Nothing is armed during an upload, since handleAnswer() calls this again once the answer
    // is in.
    if (!m_automaticallyFlush || m_flushTask || m_events.isEmpty() || m_sending) {
        return;
    }
    CancellationSource source;
    // Set before the coroutine starts, because a QCoro task begins running at once. If the sleep
    // ended without suspending, flushAfter() would clear the field first, and a later assignment
    // would block further flushes.
    m_flushTask = source;
    flushAfter(QPointer<MacClientTelemetry>(this), m_clock, delay, source);
}

// Static, with a guarded pointer in place of `this`, because the object may be destroyed during
// the sleep.
QCoro::Task<void> MacClientTelemetry::flushAfter(QPointer<MacClientTelemetry> self, std::shared_ptr<Clock> clock,
                                                 Clock::Duration delay, CancellationSource source)
{
    try {
        auto sleeping = clock->sleepFor(delay, source.token());
        co_await std::move(sleeping);
    } catch (...) {
        // Interrupted: a reset cancels the task, and then nothing more happens below.
    }
    // Leaving before the field is cleared matters: after a reset, m_flushTask may already hold a
    // newer timer, which this one must not remove.
    if (!self || source.isCancelled()) {
        co_return;
    }
    // Cleared before the upload, otherwise scheduleFlush() in handleAnswer() would see a pending
    // timer and arm nothing.
    self->m_flushTask.reset();
    auto flushing = self->flush();
    co_await std::move(flushing);
}

QCoro::Task<void> MacClientTelemetry::flush()
{
    if (!m_enabled || m_sending || m_events.isEmpty()) {
        co_return;
    }
    const QUuid generation = m_generation;
    // With 25 events queued, 20 leave now and 5 stay for the flush that follows the answer.
    const qsizetype count = std::min(m_events.size(), maximumBatchEvents);
    QList<Event> batch = m_events.first(count);
    m_events.remove(0, count);
    QByteArray body = TelemetryBatch::batchBody(batch, m_client, m_clock->now());
    // Set before the first suspension, so that events recorded during the upload cannot start a
    // second one.
    m_sending = true;

    const QPointer<MacClientTelemetry> self(this);
    auto sending = sendBatch(m_endpoint, m_client, m_credentials, m_clock, m_session, std::move(body));
    const bool delivered = co_await std::move(sending);
    // Members may be used again only after this check. The batch and the generation live in the
    // coroutine's frame and survive the wait either way.
    if (!self) {
        co_return;
    }
    handleAnswer(std::move(batch), generation, delivered);
}

void MacClientTelemetry::handleAnswer(QList<Event> batch, const QUuid& generation, bool delivered)
{
    // Must be cleared first, since scheduleFlush() refuses to arm a timer while it is set.
    m_sending = false;
    // A flush is scheduled on this path as well, because events queued during the upload could not
    // arm one themselves.
    if (generation != m_generation || !m_enabled || delivered) {
        // Reset or switched off meanwhile, or delivered: the batch is done with.
        scheduleFlush(flushDelay);
        return;
    }
    // Each event is uploaded at most twice; after a failure the newest queued events are the ones cut.
    QList<Event> queue;
    // A first failure raises attempts from 0 to 1 and puts the event back; after a second failure
    // it is left out here and so dropped.
    for (Event& event : batch) {
        if (event.attempts == 0) {
            event.attempts += 1;
            queue.append(std::move(event));
        }
    }
    queue.append(m_events);
    // Retried events stand in front, so the cut falls on the tail: 20 returned and 64 queued make
    // 84, and the last 20 go. Their keys stay in m_recent, so repeats within the window are not
    // queued either.
    if (queue.size() > maximumQueuedEvents) {
        queue.resize(maximumQueuedEvents);
    }
    m_events = std::move(queue);
    // Events recorded in the meantime wait for this longer delay too, as a pending flush is not
    // brought forward.
    scheduleFlush(retryDelay);
}

// Runs anew for each upload: a retried event keeps its event_id and occurred_at, while sent_at is
// that of the current attempt.
QByteArray TelemetryBatch::batchBody(const QList<MacClientTelemetry::Event>& events, const WrenikClientContext& client,
                                     const QDateTime& sentAt)
{
    QJsonArray eventObjects;
    for (const MacClientTelemetry::Event& event : events) {
        eventObjects.append(eventObject(event));
    }
    const QJsonObject batch{
        {QStringLiteral("schema_version"), MacClientTelemetry::schemaVersion.toString()},
        {QStringLiteral("sent_at"), internetDateTime(sentAt)},
        {QStringLiteral("client"), clientObject(client)},
        {QStringLiteral("events"), eventObjects},
    };
    return QJsonDocument(batch).toJson(QJsonDocument::Compact);
}

QJsonObject TelemetryBatch::clientObject(const WrenikClientContext& context)
{
    // The service tells the desktop client's batches apart by these values.
    QJsonObject client{
        {QStringLiteral("platform"), QStringLiteral("macos")},
        {QStringLiteral("app"), QStringLiteral("wrenik-macos")},
        {QStringLiteral("product_profile"), QStringLiteral("global")},
        {QStringLiteral("runtime"), QStringLiteral("native")},
    };
    const QMap<QByteArray, QByteArray> headers = context.headers();
    const std::pair<QString, QByteArray> fromHeaders[] = {
        {QStringLiteral("app_version"), QByteArrayLiteral("X-Client-Version")},
        {QStringLiteral("build_number"), QByteArrayLiteral("X-Client-Build")},
        {QStringLiteral("os_version"), QByteArrayLiteral("X-OS-Version")},
    };
    // A header the context does not have leaves its key out of the object instead of sending an
    // empty value.
    for (const auto& [key, header] : fromHeaders) {
        const auto value = headers.constFind(header);
        if (value != headers.cend()) {
            client.insert(key, QString::fromLatin1(*value));
        }
    }
    if (const auto release = reportedReleaseSHA(context.releaseSHA)) {
        client.insert(QStringLiteral("release_sha"), *release);
    }
    return client;
}

QJsonObject TelemetryBatch::eventObject(const MacClientTelemetry::Event& event)
{
    const bool severe = event.kind == u"server" || event.kind == u"unknown" || event.kind == u"recoverable_runtime";
    // The message is a constant. An Event has no field for the original exception's text, so that
    // text cannot reach the upload.
    QJsonObject attributes{
        {QStringLiteral("exception.type"), QStringLiteral("WrenikClientError.") + event.kind},
        {QStringLiteral("exception.message"), eventBody},
        {QStringLiteral("corvane.error.kind"), event.kind},
        {QStringLiteral("corvane.error.reason"), event.reason},
        {QStringLiteral("corvane.error.surface"), event.surface},
        {QStringLiteral("failure.phase"), event.phase},
        {QStringLiteral("corvane.error.recoverable"), event.recoverable},
    };
    if (event.synthetic) {
        attributes.insert(QStringLiteral("corvane.telemetry.synthetic"), true);
    }
    // Values that are no HTTP status, such as 0 or 600, are left out rather than reported.
    if (event.status && *event.status >= 100 && *event.status <= 599) {
        attributes.insert(QStringLiteral("http.status_code"), *event.status);
    }
    QJsonObject object{
        {QStringLiteral("event_id"), lowerCaseUUID(event.id)},
        {QStringLiteral("event_name"), QStringLiteral("client.error")},
        {QStringLiteral("occurred_at"), internetDateTime(event.date)},
        {QStringLiteral("severity_text"), severe ? QStringLiteral("ERROR") : QStringLiteral("WARN")},
        {QStringLiteral("body"), eventBody},
        {QStringLiteral("route"), QJsonObject{{QStringLiteral("path_template"), event.route}}},
        {QStringLiteral("attributes"), attributes},
    };
    if (event.requestID) {
        // An Event accepts any text as request id, so it is parsed here and only a UUID is sent,
        // in lower case; otherwise the event goes without a trace.
        if (const auto requestID = UuidText::parse(*event.requestID)) {
            object.insert(QStringLiteral("trace"),
                          QJsonObject{{QStringLiteral("request_id"), lowerCaseUUID(*requestID)}});
        }
    }
    return object;
}

MacClientTelemetry::Event MacClientTelemetry::makeEvent(QString kind, QString reason, QString surface, QString phase,
                                                        QString route) const
{
    Event event;
    event.id = QUuid::createUuid();
    event.date = m_clock->now();
    event.kind = std::move(kind);
    event.reason = std::move(reason);
    event.surface = std::move(surface);
    event.phase = std::move(phase);
    event.route = std::move(route);
    return event;
}

void MacClientTelemetry::forgetOlderThanWindow(const QDateTime& now)
{
    // An entry exactly as old as the window goes too.
    const QDateTime limit = now.addMSecs(-std::chrono::duration_cast<std::chrono::milliseconds>(dedupeWindow).count());
    // With a window of 60 s and now at second 100, an entry from second 40 is removed and one from
    // second 41 stays.
    const auto expired = [&limit](const Remembered& entry) { return !(entry.date > limit); };
    for (auto* map : {&m_recent, &m_requestIDs}) {
        for (auto it = map->begin(); it != map->end();) {
            // Continues from the iterator that erase() returns, because the erased one is no
            // longer valid.
            it = expired(it.value()) ? map->erase(it) : std::next(it);
        }
    }
}
