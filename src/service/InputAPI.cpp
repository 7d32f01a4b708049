/*
 * Carries out the voice-input operations as authenticated HTTP requests: creating a job with or
 * without a recording, looking it up, cancelling it and sending its delivery receipt. A request
 * goes through perform(), which either hands it to the product adapter or sends it by way of
 * sendWithRenewal() and sendOnce(). Answers outside 2xx become an InputFailure carrying the HTTP
 * status, and createJob() and cancelJobForClientRequest() decide by that status what to do next.
 * The static coroutines take the client as a copy named self, so they do not depend on the
 * original object staying alive while they are suspended.
 */
#include "service/InputAPI.h"

#include "core/Background.h"
#include "core/CancellationError.h"
#include "core/Clock.h"
#include "core/CreateInputJob.h"
#include "core/EmptyInputResponse.h"
#include "core/ErrorAs.h"
#include "core/FileSystemError.h"
#include "core/HttpRequest.h"
#include "core/InputCredentials.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/InputPerformance.h"
#include "core/InputProduct.h"
#include "core/InputProductAdapter.h"
#include "core/URLError.h"
#include "core/UuidText.h"
#include "core/WrenikRequestFailure.h"
#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"
#include "service/InputMultipartBody.h"
#include "service/InputNetworkTiming.h"
#include "store/InputCredentialStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString jsonContentType = QStringLiteral("application/json");

[[noreturn]] void fail(const char* code)
{
    throw InputFailure(QString::fromLatin1(code));
}

// A path of the voice-input service, checked segment by segment so that no path can climb out of
// it ("input-x/../identity/login") or smuggle a query or fragment in.
bool isServicePath(const QString& path)
{
    // Admits "input", "input/..." and "input-jobs/...", but neither "inputs" nor a path with a
    // leading slash.
    if (path != u"input" && !path.startsWith(u"input/") && !path.startsWith(u"input-")) {
        return false;
    }
    for (const QChar c : path) {
        // A percent sign is refused because an encoded "%2e%2e" would pass the segment check below
        // and could be read as ".." further on.
        if (c == u'?' || c == u'#' || c == u'%' || c == u'\\' || c.isSpace()) {
            return false;
        }
    }
    const auto segments = QStringView(path).split(u'/');
    // Splitting "input//x" or "input/" yields an empty segment, so doubled and trailing slashes
    // are refused as well.
    return std::none_of(segments.begin(), segments.end(),
                        [](QStringView segment) { return segment.isEmpty() || segment == u"." || segment == u".."; });
}

// Joins the items in their given order. Each name and value is encoded on its own, so a separator
// inside one cannot split it: the value "a&b" under "q" becomes "q=a%26b".
QByteArray encodedQuery(const InputAPI::QueryItems& query)
{
    QByteArray text;
    for (const auto& [name, value] : query) {
        if (!text.isEmpty()) {
            text += '&';
        }
        text += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return text;
}

// The items of a query text ("limit=100&cursor=..."), decoded; a fragment mark is refused.
InputAPI::QueryItems queryItems(QStringView text)
{
    if (text.contains(u'#')) {
        fail("INPUT_INVALID_REQUEST");
    }
    InputAPI::QueryItems items;
    // Empty pieces are skipped, so "a=1&&b=2" gives two items. Only the first equals sign
    // separates: "cursor=ab==" has the value "ab==", and "flag" alone has an empty one. A plus
    // sign stays a plus, matching encodedQuery(), which writes a space as %20.
    for (const QStringView piece : text.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(u'=');
        const auto decoded = [](QStringView part) { return QUrl::fromPercentEncoding(part.toUtf8()); };
        items.append({decoded(equals < 0 ? piece : piece.left(equals)),
                      equals < 0 ? QString() : decoded(piece.mid(equals + 1))});
    }
    return items;
}

// Appends the path to the endpoint's own: "/api" and "input" give "/api/input". The slash is
// always added, so the endpoint's path should not end in one.
QUrl requestURL(const QUrl& endpoint, const QString& path, const InputAPI::QueryItems& query)
{
    QUrl url = endpoint;
    url.setPath(url.path() + u'/' + path);
    if (!query.isEmpty()) {
        // The text is already encoded, so strict mode takes it as it is instead of repairing it.
        // Bad text makes the URL invalid, which the check below turns into a failure.
        url.setQuery(QString::fromLatin1(encodedQuery(query)), QUrl::StrictMode);
    }
    if (!url.isValid()) {
        fail("INPUT_INVALID_REQUEST");
    }
    return url;
}

// True for the transport's error when an answer exceeds maxResponseBytes. sendOnce() treats that
// as an invalid answer of the service rather than a network failure.
bool isOverResponseLimit(const std::exception_ptr& error)
{
    const std::optional<URLError> urlError = errorAs<URLError>(error);
    return urlError && urlError->code == URLError::dataLengthExceedsMaximum;
}

// The service's failure at the top level of an error body, or "INPUT_REQUEST_FAILED" when the body
// is no such object (an HTML page of a proxy, say).
InputFailure failureFromBody(const QByteArray& body)
{
    try {
        return InputCoding::makeDecoder().decode<InputFailure>(body);
    } catch (...) {
        return InputFailure(QStringLiteral("INPUT_REQUEST_FAILED"));
    }
}

// The recording, read with plain reads of at most one byte past the limit: a file that grows or is
// cut while it is read can make the upload fail, never the process.
QByteArray readAudio(const QString& path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw FileSystemError::fromErrno(QStringLiteral("open"), path);
    }
    const auto failWith = [&](const char* operation) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(descriptor);
        throw FileSystemError(QString::fromLatin1(operation), path, error);
    };
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0) {
        failWith("stat");
    }
    constexpr qint64 limit = InputAPI::maximumAudioBytes;
    QByteArray data;
    // The reported size only serves to avoid regrowing the buffer. It is clamped between 0 and the
    // limit, so a huge or odd value cannot ask for more memory than the limit and one byte.
    data.reserve(std::min<qint64>(std::max<qint64>(status.st_size, 0), limit) + 1);
    char chunk[64 * 1024];
    while (data.size() <= limit) {
        // The extra byte is what tells a full file from one that is too large. With exactly limit
        // bytes read, one more is asked for: if it comes, the size is limit + 1 and the recording
        // is refused; if the read returns 0, the file is accepted.
        const size_t wanted = std::min<qint64>(sizeof chunk, limit + 1 - data.size());
        const ssize_t count = ::read(descriptor, chunk, wanted);
        if (count < 0) {
            // A signal interrupted the read before any data came, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            failWith("read");
        }
        if (count == 0) {
            break;
        }
        data.append(chunk, count);
    }
    ::close(descriptor);
    if (data.size() > limit) {
        fail("INPUT_AUDIO_TOO_LARGE");
    }
    return data;
}

// Without a product adapter the follow-ups are not skipped.
bool skipsFollowUps(const std::shared_ptr<InputProductAdapter>& adapter)
{
    return adapter && adapter->skipsJobFollowUps();
}

// A failed upload whose job cannot exist on the service, or that the product wants given up: no
// lookup by client request id follows.
bool isFinalUploadFailure(const std::exception_ptr& failure, const std::shared_ptr<InputProductAdapter>& adapter)
{
    const bool givesUp = skipsFollowUps(adapter);
    if (isCancellation(failure)) {
        return givesUp;
    }
    if (const std::optional<InputFailure> inputFailure = errorAs<InputFailure>(failure)) {
        return (inputFailure->status && *inputFailure->status >= 400 && *inputFailure->status <= 499) || givesUp;
    }
    return false;
}

} // namespace

// The user id fixed here ties the client to one account; sendFor(), sendWithRenewal() and
// sendOnce() compare against it and fail with INPUT_ACCOUNT_CHANGED when it differs.
InputAPI::InputAPI(QUuid userId, ServiceContext context, Services services)
    : m_userId(std::move(userId)), m_context(std::move(context)), m_services(std::move(services))
{
}

// A request and the answer it got, after any renewal.
struct InputAPI::Exchange
{
    HttpRequest request;
    HttpResponse response;
};

// The function holds its own copy of the client, so it may outlive this object. The lambda is no
// coroutine itself: it passes the copy on by value to sendFor(), so a running request does not
// depend on the lambda either.
InputAPI::Sender InputAPI::sender() const
{
    return [client = *this](InputRequest request) { return sendFor(client, std::move(request)); };
}

QCoro::Task<QByteArray> InputAPI::sendFor(InputAPI self, InputRequest request)
{
    if (request.userId != self.m_userId) {
        fail("INPUT_ACCOUNT_CHANGED");
    }
    // The path may carry its query as text. It is split off here because isServicePath() refuses a
    // question mark: "input-jobs?limit=100" becomes the path "input-jobs" and the item limit =
    // 100, replacing whatever request.query held.
    const qsizetype mark = request.path.indexOf(u'?');
    if (mark >= 0) {
        request.query = queryItems(QStringView(request.path).mid(mark + 1));
        request.path.truncate(mark);
    }
    QCoro::Task<QByteArray> requesting = perform(self, std::move(request));
    const QByteArray answer = co_await requesting;
    co_return answer;
}

QCoro::Task<QByteArray> InputAPI::performByProduct(InputAPI self, InputRequest request)
{
    // The product carries the request out; query items travel encoded in the path it is given.
    if (!request.query.isEmpty()) {
        request.path += u'?' + QString::fromLatin1(encodedQuery(request.query));
        request.query.clear();
    }
    // The reader is taken out before the request is handed over, so the product gets none and the
    // body is read exactly once, below.
    const Reader read = std::exchange(request.read, Reader());
    QCoro::Task<QByteArray> handing = self.m_context.product->performRequest(std::move(request));
    const QByteArray body = co_await handing;
    if (read) {
        // The reader runs in the background, and an exception it throws passes through to the
        // caller.
        QCoro::Task<void> reading = Background::run([read, body] { read(body); });
        co_await reading;
    }
    co_return body;
}

// Sends one request and returns the body of a 2xx answer; every other outcome is an exception. The
// optional reader runs on the body before it is returned, so a body it cannot read makes the
// request fail too.
QCoro::Task<QByteArray> InputAPI::perform(InputAPI self, InputRequest request)
{
    if (self.m_context.product) {
        QCoro::Task<QByteArray> handing = performByProduct(self, std::move(request));
        const QByteArray body = co_await handing;
        co_return body;
    }

    InputProduct::requireConfigured();
    // The content type and If-Match value become header fields in sendWithRenewal(), so they are
    // checked here, before credentials are asked for or anything is sent.
    if (!isServicePath(request.path) || !HttpRequest::isSafeHeaderValue(request.contentType) ||
        (request.ifMatch && !HttpRequest::isSafeHeaderValue(*request.ifMatch))) {
        fail("INPUT_INVALID_REQUEST");
    }
    const QUrl url = requestURL(self.m_context.endpoint, request.path, request.query);
    // Copied now because the request is moved into sendWithRenewal() below, while both are still
    // needed after the answer.
    const Reader read = request.read;
    const CancellationToken cancel = request.cancel;

    QCoro::Task<Exchange> sending = sendWithRenewal(self, std::move(request), url);
    const Exchange exchange = co_await sending;
    if (exchange.response.status < 200 || exchange.response.status > 299) {
        QCoro::Task<void> failing =
            throwServiceFailure(self.m_context.endpoint, exchange.request, exchange.response, cancel);
        // throwServiceFailure() ends by throwing, so the code below sees only 2xx answers.
        co_await failing;
    }

    if (read) {
        std::exception_ptr readingError;
        try {
            QCoro::Task<void> reading = Background::run([read, body = exchange.response.body] { read(body); });
            co_await reading;
        } catch (...) {
            readingError = std::current_exception();
        }
        if (readingError) {
            // An answer can arrive with a good status and still be unreadable. It is reported
            // together with the request that brought it, then passed on unchanged.
            WrenikRequestFailure::report(readingError, std::nullopt, exchange.request, self.m_context.endpoint, u"http",
                                         cancel);
            std::rethrow_exception(readingError);
        }
    }
    co_return exchange.response.body;
}

// Sends the request at most twice. On a first 401 the refused token is handed to the
// authentication to get other credentials, and the request goes out again; a second 401 is
// returned like any answer and becomes a service failure in perform().
QCoro::Task<InputAPI::Exchange> InputAPI::sendWithRenewal(InputAPI self, InputRequest call, QUrl url)
{
    const std::optional<QUuid> key = call.idempotencyKey;
    const Clock& clock = *self.m_context.clock;
    const std::shared_ptr<InputAuthentication> authentication = self.m_services.authentication;

    double credentialsStart = InputPerformance::now(clock);
    QCoro::Task<InputCredentials> asking = authentication->currentCredentials();
    InputCredentials credentials = co_await asking;
    InputPerformance::logSince("credentials", key, credentialsStart, clock);

    for (bool resent = false;; resent = true) {
        // Inside the loop so that it covers renewed credentials too: if another user signed in
        // meanwhile, the request must not go out under that account.
        if (credentials.userId != self.m_userId) {
            fail("INPUT_ACCOUNT_CHANGED");
        }

        // Built afresh for every attempt: a resend carries the renewed token and a new request id.
        HttpRequest request(url, call.method.toLatin1());
        request.timeout = requestTimeout;
        request.maxResponseBytes = maximumResponseBytes;
        self.m_context.client.apply(request);
        if (call.body) {
            request.body = *call.body;
        }
        request.setHeader("Authorization", "Bearer " + credentials.accessToken.toUtf8());
        request.setHeader("Content-Type", call.contentType.toUtf8());
        if (call.ifMatch) {
            request.setHeader("If-Match", call.ifMatch->toUtf8());
        }
        // The key comes from the call and so stays the same in a resend, unlike the token, which
        // lets the service recognise both as one operation.
        if (key) {
            request.setHeader("Idempotency-Key", UuidText::format(*key).toLatin1());
        }

        QCoro::Task<HttpResponse> sending = sendOnce(self, request, call);
        HttpResponse response = co_await sending;
        if (response.status != 401 || resent) {
            // Returns the request of the last attempt, so a failure report names the request id
            // that belongs to this answer.
            co_return Exchange{std::move(request), std::move(response)};
        }
        credentialsStart = InputPerformance::now(clock);
        QCoro::Task<InputCredentials> renewing = authentication->currentCredentials(credentials.accessToken);
        credentials = co_await renewing;
        InputPerformance::logSince("credentials", key, credentialsStart, clock);
    }
}

// One attempt: sends, logs the time, then confirms that the same user is still signed in. The
// transport's exception is caught first so that the duration is logged for failed attempts too.
QCoro::Task<HttpResponse> InputAPI::sendOnce(InputAPI self, HttpRequest request, InputRequest call)
{
    const std::optional<QUuid>& key = call.idempotencyKey;
    const Clock& clock = *self.m_context.clock;
    const double sendStart = InputPerformance::now(clock);
    HttpResponse response;
    std::exception_ptr transportError;
    try {
        QCoro::Task<HttpResponse> sending =
            self.m_context.transport->send(request, call.cancel, InputNetworkTiming(key).observer());
        response = co_await sending;
    } catch (...) {
        transportError = std::current_exception();
    }
    InputPerformance::logSince("http_request", key, sendStart, clock);

    if (transportError) {
        // Not reported as a transport failure: the service did answer, only with more than is
        // accepted.
        if (isOverResponseLimit(transportError)) {
            fail("INPUT_INVALID_RESPONSE");
        }
        WrenikRequestFailure::report(transportError, std::nullopt, request, self.m_context.endpoint, u"http",
                                     call.cancel);
        std::rethrow_exception(transportError);
    }
    if (response.body.size() > maximumResponseBytes) {
        fail("INPUT_INVALID_RESPONSE");
    }

    // The user may have signed out, or another user in, while the request was under way. A keyring
    // that cannot be read says neither, so it fails as unavailable storage, not as a changed account.
    QCoro::Task<std::optional<InputCredentials>> loading =
        Background::run([store = self.m_services.credentialStore] { return store->loadOrThrow(); });
    const std::optional<InputCredentials> stored = co_await loading;
    // Applies to every answer, a 401 included, so a user who signed out during the request gets
    // the account failure here and no renewal is attempted. No stored credentials means signed
    // out.
    if (!stored || stored->userId != self.m_userId) {
        fail("INPUT_ACCOUNT_CHANGED");
    }
    co_return response;
}

// Always ends in an exception. The status and request id are set after decoding, so they come from
// the actual exchange and not from the body, and callers can rely on the status even when the body
// was no service failure at all.
QCoro::Task<void> InputAPI::throwServiceFailure(QUrl endpoint, HttpRequest request, HttpResponse response,
                                                CancellationToken cancel)
{
    WrenikRequestFailure::report(nullptr, response.status, request, endpoint, u"http", cancel);
    QCoro::Task<InputFailure> decoding = Background::run([body = response.body] { return failureFromBody(body); });
    InputFailure failure = co_await decoding;
    failure.status = response.status;
    failure.requestID = QString::fromLatin1(request.header("X-Request-ID").value_or(QByteArray()));
    throw failure;
}

// Asks for credentials ahead of an upload and drops the result. It never fails; the time is logged
// either way.
QCoro::Task<void> InputAPI::prepareCredentials() const
{
    const InputAPI self = *this;
    const Clock& clock = *self.m_context.clock;
    const double start = InputPerformance::now(clock);
    try {
        QCoro::Task<InputCredentials> asking = self.m_context.product
                                                   ? self.m_context.product->currentCredentials(std::nullopt)
                                                   : self.m_services.authentication->currentCredentials();
        co_await asking;
    } catch (...) {
        // Only warms the session; the upload that follows meets any problem itself.
    }
    InputPerformance::logSince("recording_credentials", std::nullopt, start, clock);
}

// Posts the job as plain JSON, or as a multipart body when there is a recording. Reading the file
// and building the body run in the background, so a large recording does not hold up the awaiting
// thread.
QCoro::Task<InputJob> InputAPI::upload(InputAPI self, CreateInputJob job, std::optional<QString> audioFile,
                                       CancellationToken cancel)
{
    const Clock& clock = *self.m_context.clock;
    const double start = InputPerformance::now(clock);
    QByteArray json = InputCoding::makeEncoder().encode(job);
    QByteArray body;
    QString contentType;
    if (!audioFile) {
        body = std::move(json);
        contentType = jsonContentType;
    } else {
        QCoro::Task<InputMultipartBody> building =
            Background::run([path = *audioFile, json] { return InputMultipartBody::make(json, readAudio(path)); });
        const InputMultipartBody multipart = co_await building;
        body = multipart.body;
        contentType = QString::fromLatin1(multipart.contentType);
    }
    InputPerformance::logSince("prepare_body", job.clientRequestId, start, clock);
    // The client request id doubles as the idempotency key. The same id is what recoverJob() looks
    // the job up by if this answer gets lost.
    QCoro::Task<InputJob> posting = self.request<InputJob>({
        .path = QStringLiteral("input"),
        .method = QStringLiteral("POST"),
        .body = std::move(body),
        .idempotencyKey = job.clientRequestId,
        .contentType = contentType,
        .cancel = cancel,
    });
    co_return co_await posting;
}

// Uploads and, when the outcome is unclear, asks the service whether the job exists. Example: the
// upload ends in a 503; if the lookup finds the job, it is returned as if nothing had happened,
// and if the lookup says 404, the caller gets the 503.
QCoro::Task<InputJob> InputAPI::createJob(CreateInputJob job, std::optional<QString> audioFile,
                                          CancellationToken cancel) const
{
    const InputAPI self = *this;
    std::optional<InputJob> created;
    std::exception_ptr uploadFailure;
    try {
        QCoro::Task<InputJob> uploading = upload(self, job, std::move(audioFile), cancel);
        created = co_await uploading;
    } catch (...) {
        uploadFailure = std::current_exception();
    }
    if (created) {
        co_return std::move(*created);
    }
    // Checked before the lookup because a refused upload left no job to find, and a product that
    // skips follow-ups wants no second request.
    if (isFinalUploadFailure(uploadFailure, self.m_context.product)) {
        std::rethrow_exception(uploadFailure);
    }

    // The answer may have been lost after the service made the job: ask for it by client request id.
    std::optional<InputJob> recovered;
    bool neverReceived = false;
    try {
        QCoro::Task<InputJob> recovering = self.recoverJob(job.clientRequestId, cancel);
        recovered = co_await recovering;
    } catch (const InputFailure& failure) {
        // Only a 404 proves that the job was never made. Any other failure, one without a status
        // included, leaves that open and reaches the caller in place of the upload's own error.
        if (failure.status != 404) {
            throw;
        }
        neverReceived = true;
    }
    if (neverReceived) {
        // The upload's error is thrown rather than the 404, because it tells what actually went
        // wrong.
        std::rethrow_exception(uploadFailure);
    }
    co_return std::move(*recovered);
}

// Looks up a job by the id the client chose for it, for use when the service's own job id never
// arrived. A job the service does not know comes back as an InputFailure with status 404, which
// both callers in this class test for.
QCoro::Task<InputJob> InputAPI::recoverJob(QUuid clientRequestId, CancellationToken cancel) const
{
    return request<InputJob>({
        .path = QStringLiteral("input-jobs/by-client-request/") + UuidText::format(clientRequestId),
        .cancel = std::move(cancel),
    });
}

QCoro::Task<InputJob> InputAPI::job(InputJob job, CancellationToken cancel) const
{
    // A finished job no longer changes, so it is returned as given, without a request.
    if (job.isTerminal()) {
        co_return job;
    }
    QCoro::Task<InputJob> looking = request<InputJob>({
        .path = QStringLiteral("input/") + UuidText::format(job.id),
        .cancel = std::move(cancel),
    });
    co_return co_await looking;
}

QCoro::Task<void> InputAPI::cancelJob(QUuid jobId, CancellationToken cancel) const
{
    // With such a product the call counts as done although nothing is sent.
    if (skipsFollowUps(m_context.product)) {
        co_return;
    }
    // The job in the answer is read, so an unreadable answer still fails, and then dropped.
    QCoro::Task<InputJob> cancelling = request<InputJob>({
        .path = QStringLiteral("input-jobs/") + UuidText::format(jobId) + QStringLiteral("/cancellation"),
        .method = QStringLiteral("PUT"),
        .body = QByteArrayLiteral("{}"),
        .cancel = std::move(cancel),
    });
    co_await cancelling;
}

// Cancels a job whose service id is unknown. The upload may still be on its way, so a 404 is taken
// as not yet there and the lookup is repeated after a pause, up to cancellationLookups times; any
// other failure ends the attempt quietly.
QCoro::Task<void> InputAPI::cancelJobForClientRequest(QUuid clientRequestId, CancellationToken cancel) const
{
    const InputAPI self = *this;
    if (skipsFollowUps(self.m_context.product)) {
        co_return;
    }
    for (int lookup = 1;; ++lookup) {
        bool notYetThere = false;
        try {
            QCoro::Task<InputJob> looking = self.recoverJob(clientRequestId, cancel);
            const InputJob found = co_await looking;
            // A job that has already finished has nothing left to cancel, and the search is over
            // in either case.
            if (!found.isTerminal()) {
                QCoro::Task<void> cancelling = self.cancelJob(found.id, cancel);
                co_await cancelling;
            }
            co_return;
        } catch (const InputFailure& failure) {
            // cancelJob() runs in the same try block, so a 404 from the cancellation leads to
            // another lookup as well.
            notYetThere = failure.status == 404;
        } catch (...) {
            // Any other failure ends the attempt; the caller is never told.
        }
        if (!notYetThere) {
            co_return;
        }
        try {
            QCoro::Task<void> pausing = self.m_context.clock->sleepFor(cancellationLookupPause, cancel);
            co_await pausing;
        } catch (const CancellationError&) {
            // A pause cut short counts as done; the next lookup fails on the cancelled token.
        }
        if (lookup == cancellationLookups) {
            co_return;
        }
    }
}

// Tells the service what became of a job's result on this installation. The answer is decoded and
// then dropped, so an unreadable one still fails the call.
QCoro::Task<void> InputAPI::sendDeliveryReceipt(QUuid jobId, QUuid installationId, QString outcome, QString reason,
                                                CancellationToken cancel) const
{
    if (skipsFollowUps(m_context.product)) {
        co_return;
    }
    QCoro::Task<EmptyInputResponse> sending = request<EmptyInputResponse>({
        .path = QStringLiteral("input-jobs/") + UuidText::format(jobId) + QStringLiteral("/delivery-receipt"),
        .method = QStringLiteral("PUT"),
        .body = deliveryReceipt(jobId, installationId, outcome, reason),
        .cancel = std::move(cancel),
    });
    co_await sending;
}

// The receipt's JSON text. The job id is sent as result_id, and an empty reason is written as an
// empty string, not left out. QJsonObject keeps its keys sorted, so equal values give identical
// bytes whatever the order here.
QByteArray InputAPI::deliveryReceipt(const QUuid& jobId, const QUuid& installationId, const QString& outcome,
                                     const QString& reason)
{
    const QJsonObject receipt{
        {QStringLiteral("result_id"), UuidText::format(jobId)},
        {QStringLiteral("installation_id"), UuidText::format(installationId)},
        {QStringLiteral("outcome"), outcome},
        {QStringLiteral("reason"), reason},
    };
    return QJsonDocument(receipt).toJson(QJsonDocument::Compact);
}
