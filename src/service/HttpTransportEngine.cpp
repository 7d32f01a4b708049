/*
 * One worker thread runs every transfer on a single curl multi handle, while other threads only
 * fill queues and wake it. start() and cancel() append to m_incoming and m_cancels under m_mutex,
 * then the loop in run() takes both queues, hands transfers to begin(), lets curl move bytes, and
 * ends each one through finish(), which calls its completion. The curl callbacks get the Transfer
 * as their user pointer and record headers, body, times and refusals in it, and finish() later
 * turns these into an answer or a URL error. Easy handles are reset and parked in m_idleHandles
 * for reuse. m_active and the handles belong to the worker alone and need no lock.
 */
#include "service/HttpTransportEngine.h"

#include "core/URLError.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <pthread.h>

using namespace std::chrono;

// All that one transaction needs from start() to finish(). Curl keeps raw pointers to it
// (CURLOPT_PRIVATE and the callbacks' user data), so it lives behind a unique_ptr: moving it from
// m_incoming to m_active leaves its address unchanged.
struct HttpTransport::Engine::Transfer
{
    quint64 id = 0;
    // A copy of the engine's m_curl, because the callbacks are free functions that see nothing but
    // the transfer.
    const CurlLibrary::Functions* curl = nullptr;
    CURL* easy = nullptr;
    // Curl does not copy this list, so it must stay alive until the handle has left the multi
    // handle; finish() frees it after that.
    curl_slist* headerList = nullptr;
    HttpRequest request;
    QByteArray encodedUrl;

    // A body goes out through onUpload from this offset, which never moves back.
    bool sendsBody = false;
    qsizetype bodyOffset = 0;
    // Times curl was about to send the request, and whether a second time was refused.
    int attempts = 0;
    // Tells an abort by onRequestStart() from a cancelled request, since curl reports both as
    // CURLE_ABORTED_BY_CALLBACK.
    bool resendRefused = false;

    QList<HttpResponse::Header> responseHeaders;
    QByteArray responseBody;
    // Body bytes handed to the request's receiver instead of kept.
    qint64 receivedBytes = 0;
    // Set when a callback stops the transfer over maxResponseBytes. Curl reports that as a plain
    // write error, so urlErrorCode() needs this flag to name the cause.
    bool overCap = false;

    // Two independent limits, checked by expireTimedOut(): the deadline is a fixed moment, while
    // idle is counted from lastActivity and starts again with every sign of life.
    SteadyTime deadline;
    milliseconds idle{0};
    SteadyTime lastActivity;
    // First and last moment at which request bytes went out. Only their difference is used, to
    // work out requestEnd in collectMetrics().
    std::optional<SteadyTime> firstOut;
    std::optional<SteadyTime> lastOut;

    Completion completion;
};

namespace {

Q_LOGGING_CATEGORY(httpTransportLog, "app.quibrel.service.http")

using Transfer = HttpTransport::Engine::Transfer;
using SteadyTime = HttpTransport::Engine::SteadyTime;

CURLM* multiOf(void* multi)
{
    return static_cast<CURLM*>(multi);
}

// The one table from curl's results to the URL-loading codes that the rest of the program reads.
int urlErrorCode(CURLcode result, long osErrno, bool overCap)
{
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return URLError::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return URLError::cannotFindHost;
    // The errno separates a machine that is offline from a server that does not answer:
    // ENETUNREACH gives notConnectedToInternet, while ECONNREFUSED falls through to
    // cannotConnectToHost.
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ENETUNREACH || osErrno == ENETDOWN) {
            return URLError::notConnectedToInternet;
        }
        return URLError::cannotConnectToHost;
    // In these cases the connection broke during the exchange, which includes an answer shorter
    // than its Content-Length (CURLE_PARTIAL_FILE).
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return URLError::networkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_RANGE_ERROR:
        return URLError::badServerResponse;
    case CURLE_PEER_FAILED_VERIFICATION:
        return URLError::serverCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return URLError::secureConnectionFailed;
    case CURLE_URL_MALFORMAT:
        return URLError::badURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return URLError::unsupportedURL;
    // A write error means that onBody() or onHeader() returned fewer bytes than it was given.
    // Without overCap it was the body receiver that declined, which has no code of its own here.
    case CURLE_WRITE_ERROR:
        return overCap ? URLError::dataLengthExceedsMaximum : URLError::unknown;
    case CURLE_ABORTED_BY_CALLBACK:
        return URLError::cancelled;
    default:
        return URLError::unknown;
    }
}

// Takes a piece of the answer's body. Any return value other than the number of bytes given makes
// curl end the transfer with CURLE_WRITE_ERROR, which is how both the size cap and a declining
// receiver stop it.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->lastActivity = steady_clock::now();
    if (transfer->request.bodyReceiver) {
        long status = 0;
        transfer->curl->curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        // Only a 2xx body streams to the receiver. The body of an error answer, a 404 for
        // instance, is kept in responseBody below so that the caller can still read what the
        // server said.
        if (status >= 200 && status < 300) {
            // Checked before the bytes are passed on, so the receiver never gets more than the
            // cap. With a cap of 100 and 90 received, a piece of 10 is accepted and a piece of 11
            // ends the transfer.
            if (transfer->receivedBytes + qint64(bytes) > transfer->request.maxResponseBytes) {
                transfer->overCap = true;
                return 0;
            }
            transfer->receivedBytes += qint64(bytes);
            return transfer->request.bodyReceiver(QByteArrayView(data, qsizetype(bytes))) ? bytes : 0;
        }
    }
    if (transfer->responseBody.size() + qint64(bytes) > transfer->request.maxResponseBytes) {
        transfer->overCap = true;
        return 0;
    }
    transfer->responseBody.append(data, qsizetype(bytes));
    return bytes;
}

// Collects header fields, called by curl once per complete line, the status line and the closing
// blank line included. The line is a view into curl's buffer, so name and value are copied out
// before returning.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->lastActivity = steady_clock::now();
    const QByteArrayView line = QByteArrayView(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new status line: an interim answer (100 Continue) leaves its fields behind.
        transfer->responseHeaders = {};
        return bytes;
    }
    const qsizetype colon = line.indexOf(':');
    // The blank line that ends the headers and lines without a name are dropped, yet counted as
    // consumed; returning 0 for them would abort the transfer.
    if (colon <= 0) {
        return bytes;
    }
    const QByteArray name = line.first(colon).trimmed().toByteArray();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        // An announced length over the cap ends the transfer before any of the body is read. An
        // answer without a usable length is still caught piece by piece in onBody().
        if (ok && length > transfer->request.maxResponseBytes) {
            transfer->overCap = true;
            return 0;
        }
    }
    transfer->responseHeaders.append({name, value});
    return bytes;
}

// Hands curl the next part of the body. For a body of 100,000 bytes and a buffer of 65,536, the
// calls return 65,536, then 34,464, then 0, which means the end. bodyOffset never passes
// body.size(), so the subtraction cannot go negative.
size_t onUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const QByteArray& body = transfer->request.body;
    const size_t bytes = std::min(size * count, size_t(body.size() - transfer->bodyOffset));
    std::memcpy(buffer, body.constData() + transfer->bodyOffset, bytes);
    transfer->bodyOffset += qsizetype(bytes);
    return bytes;
}

// curl rewinds a body only to send it again, after the connection it went out on closed before any
// answer: the server may have acted on it already. A "rewind" before the first byte left changes
// nothing and is allowed.
int onSeek(void* user, curl_off_t offset, int origin)
{
    const auto* transfer = static_cast<Transfer*>(user);
    if (origin == SEEK_SET && offset == 0 && transfer->bodyOffset == 0) {
        return CURL_SEEKFUNC_OK;
    }
    // Curl then gives up with CURLE_SEND_FAIL_REWIND, which finish() reports as
    // networkConnectionLost.
    return CURL_SEEKFUNC_CANTSEEK;
}

// Called each time curl is about to send the request on a connection. A second time is curl's own
// resend on a fresh connection; with a body that has no bytes to rewind (an empty one) the seek
// refusal above never comes into play, so a request with a body is stopped here.
int onRequestStart(void* user, char*, char*, int, int)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (++transfer->attempts > 1 && transfer->sendsBody) {
        // Must be set before aborting: without it finish() would see only
        // CURLE_ABORTED_BY_CALLBACK and report the lost connection as a cancellation.
        transfer->resendRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Verbose mode only feeds this callback, which keeps times, never the bytes: the moment the last
// request byte left (curl has no timer for it) and the last sign of life for the idle time-out.
int onDebug(CURL*, curl_infotype type, char*, size_t, void* user)
{
    // Curl's own messages are no traffic. Counting them as activity would let a silent server hold
    // off the idle time-out.
    if (type == CURLINFO_TEXT) {
        return 0;
    }
    auto* transfer = static_cast<Transfer*>(user);
    const SteadyTime now = steady_clock::now();
    // TLS records count too, so a handshake in progress keeps the transfer alive, but only header
    // and body bytes of the request move firstOut and lastOut.
    transfer->lastActivity = now;
    if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT) {
        if (!transfer->firstOut) {
            transfer->firstOut = now;
        }
        transfer->lastOut = now;
    }
    return 0;
}

// Reads one curl timer, in microseconds since the transfer began. Curl leaves 0 for a stage that
// was not reached, so 0 becomes nullopt rather than a stage that took no time.
std::optional<microseconds> timer(const Transfer& transfer, CURLINFO info)
{
    curl_off_t value = 0;
    if (transfer.curl->curl_easy_getinfo(transfer.easy, info, &value) != CURLE_OK || value <= 0) {
        return std::nullopt;
    }
    return microseconds(value);
}

// Turns curl's cumulative timers into start and end points. It must run while the easy handle
// still holds its figures, so finish() calls it before resetting the handle.
HttpTransactionMetrics collectMetrics(const Transfer& transfer, bool completed)
{
    HttpTransactionMetrics metrics;
    metrics.url = transfer.request.url;
    metrics.method = transfer.request.method.isEmpty() ? QByteArrayLiteral("GET") : transfer.request.method;

    long newConnections = 0;
    transfer.curl->curl_easy_getinfo(transfer.easy, CURLINFO_NUM_CONNECTS, &newConnections);
    const auto lookup = timer(transfer, CURLINFO_NAMELOOKUP_TIME_T);
    const auto connect = timer(transfer, CURLINFO_CONNECT_TIME_T);
    const auto secure = timer(transfer, CURLINFO_APPCONNECT_TIME_T);
    const auto pretransfer = timer(transfer, CURLINFO_PRETRANSFER_TIME_T);
    const auto firstByte = timer(transfer, CURLINFO_STARTTRANSFER_TIME_T);
    const auto total = timer(transfer, CURLINFO_TOTAL_TIME_T);

    // A transfer that failed before it had a connection also counts zero new connections, so the
    // pretransfer time is required as proof that one was really reused.
    metrics.reusedConnection = newConnections == 0 && pretransfer.has_value();
    if (!metrics.reusedConnection && connect) {
        // A literal address resolves in no measurable time; the lookup still happened.
        const microseconds lookupEnd = lookup.value_or(microseconds(0));
        metrics.domainLookupStart = microseconds(0);
        metrics.domainLookupEnd = lookupEnd;
        metrics.connectStart = lookupEnd;
        metrics.connectEnd = *connect;
        // Plain http has no value here, so the secure times stay unset.
        if (secure && *secure >= *connect) {
            metrics.secureConnectionStart = *connect;
            metrics.secureConnectionEnd = *secure;
        }
    }
    if (pretransfer) {
        metrics.requestStart = *pretransfer;
        if (transfer.firstOut && transfer.lastOut) {
            // The request goes out right after the pretransfer point; the debug callback saw how
            // long it took until its last byte left.
            microseconds end = *pretransfer + duration_cast<microseconds>(*transfer.lastOut - *transfer.firstOut);
            if (firstByte) {
                end = std::min(end, *firstByte);
            }
            metrics.requestEnd = end;
        }
    }
    if (firstByte) {
        metrics.responseStart = firstByte;
        // A failed transfer may have begun its answer but never ended it, so it gets a
        // responseStart without a responseEnd.
        if (completed && total) {
            metrics.responseEnd = std::max(*total, *firstByte);
        }
    }
    return metrics;
}

// Sets up an easy handle that is new or freshly reset. It sets only what this request needs and
// relies on the rest being at curl's defaults: a CURLOPT_NOBODY left over from a HEAD would
// otherwise swallow the body of the next answer.
void configure(Transfer& transfer, const HttpTransport::Options& options)
{
    const CurlLibrary::Functions& curl = *transfer.curl;
    CURL* easy = transfer.easy;
    const HttpRequest& request = transfer.request;
    transfer.encodedUrl = request.url.toEncoded();

    curl.curl_easy_setopt(easy, CURLOPT_URL, transfer.encodedUrl.constData());
    curl.curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    // Keeps curl from using signals for its time-outs, which would not work reliably away from the
    // main thread.
    curl.curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate's name matches the host, on top of the chain check
    // above.
    curl.curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Makes a new request wait to see whether a connection being set up can carry several streams,
    // rather than opening another one at once.
    curl.curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
    curl.curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, long(options.maxConnectionIdle.count()));
    if (!options.extraCertificateAuthorities.isEmpty()) {
        curl_blob blob{const_cast<char*>(options.extraCertificateAuthorities.constData()),
                       size_t(options.extraCertificateAuthorities.size()), CURL_BLOB_COPY};
        curl.curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }

    curl.curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl.curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl.curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl.curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, onDebug);
    curl.curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &transfer);
    // Curl calls the debug function only in verbose mode. Without it a long upload would show no
    // activity until the answer began, and would run into the idle time-out.
    curl.curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl.curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onRequestStart);
    curl.curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);

    const QByteArray method = request.method.isEmpty() ? QByteArrayLiteral("GET") : request.method;
    const bool sendsBody = !request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (method == "GET") {
        curl.curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl.curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (sendsBody) {
        // A body read through callbacks rather than handed over whole, so that curl cannot rewind it.
        transfer.sendsBody = true;
        // CURLOPT_POST selects the read callback as the body's source, and for PUT, PATCH and
        // others CURLOPT_CUSTOMREQUEST then replaces just the method word.
        curl.curl_easy_setopt(easy, CURLOPT_POST, 1L);
        if (method != "POST") {
            curl.curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        }
        curl.curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl.curl_easy_setopt(easy, CURLOPT_READFUNCTION, onUpload);
        curl.curl_easy_setopt(easy, CURLOPT_READDATA, &transfer);
        curl.curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, onSeek);
        curl.curl_easy_setopt(easy, CURLOPT_SEEKDATA, &transfer);
    } else {
        curl.curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers()) {
        // "Name;" is curl's way of sending a field with an empty value.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        list = curl.curl_slist_append(list, line.constData());
    }
    // Suppress what curl would add on its own: a form content type and a 100-continue wait.
    if (sendsBody && !request.hasHeader("Content-Type")) {
        list = curl.curl_slist_append(list, "Content-Type:");
    }
    if (!request.hasHeader("Expect")) {
        list = curl.curl_slist_append(list, "Expect:");
    }
    transfer.headerList = list;
    curl.curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
}

} // namespace

HttpTransport::Engine::Engine(const Options& options) : m_options(options)
{
    // The thread starts here but sleeps in waitForFirstTransaction() until there is work or stop()
    // is called.
    m_thread = std::thread([this] { run(); });
    pthread_setname_np(m_thread.native_handle(), "HttpTransport");
}

HttpTransport::Engine::~Engine()
{
    stop();
}

// Safe ids for cancel() begin at 1 and are given out under m_mutex, so no two transfers share one.
// The transfer is filled in completely before it is queued, because the worker may take it as soon
// as the lock is released.
quint64 HttpTransport::Engine::start(const HttpRequest& request, SteadyTime deadline, milliseconds idle,
                                     Completion completion)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->deadline = deadline;
    transfer->idle = idle;
    transfer->completion = std::move(completion);

    std::unique_lock lock(m_mutex);
    const quint64 id = m_nextId++;
    transfer->id = id;
    // No worker will take a transfer once stopping has begun, so the completion is called right
    // here, on the caller's thread and before start() returns. The lock is released first so that
    // the completion can call back into the engine.
    if (m_stopping) {
        lock.unlock();
        Outcome outcome;
        outcome.errorCode = URLError::cancelled;
        outcome.errorText = QStringLiteral("the transport was closed");
        transfer->completion(std::move(outcome));
        return id;
    }
    m_incoming.push_back(std::move(transfer));
    lock.unlock();
    wakeWorker();
    return id;
}

// Only queues the id; the worker does the cancelling. Once stopping, nothing needs queuing,
// because the worker cancels whatever is left.
void HttpTransport::Engine::cancel(quint64 id)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_cancels.push_back(id);
    }
    wakeWorker();
}

void HttpTransport::Engine::wakeWorker()
{
    // Not under m_mutex: the worker takes m_mutex as soon as it wakes, and finding it still held
    // would send it back to sleep and cost a second round of thread switches per request.
    std::lock_guard lock(m_wakeMutex);
    // curl_multi_wakeup() may be called from any thread and is remembered: if the worker is not
    // polling yet, its next poll returns at once, so work queued just before the poll does not
    // wait it out.
    if (m_multi) {
        m_curl->curl_multi_wakeup(multiOf(m_multi));
    } else {
        m_wake.notify_one();
    }
}

// Must not be called from a completion on the worker, which would then join itself. A second
// caller waits on m_stopMutex until the first has joined, then finds the thread no longer joinable
// and returns.
void HttpTransport::Engine::stop()
{
    const std::lock_guard joining(m_stopMutex);
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wakeWorker();
    m_thread.join();
}

// Returns false only when the engine stops with an empty queue. If transfers are queued as well,
// it returns true so that run() goes on and still calls their completions.
bool HttpTransport::Engine::waitForFirstTransaction()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_stopping || !m_incoming.empty(); });
    return !m_incoming.empty();
}

// Stands in for the main loop when libcurl cannot be opened. It keeps answering until the engine
// stops, since each queued transfer is owed its completion, and reports metrics with just the URL
// and method.
void HttpTransport::Engine::refuseEverything(const QString& why)
{
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> incoming;
        std::vector<quint64> cancels;
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_incoming.empty(); });
            incoming.swap(m_incoming);
            cancels.swap(m_cancels);
            stopping = m_stopping;
        }
        for (const auto& transfer : incoming) {
            Outcome outcome;
            outcome.metrics.url = transfer->request.url;
            outcome.metrics.method =
                transfer->request.method.isEmpty() ? QByteArrayLiteral("GET") : transfer->request.method;
            // A cancellation taken in the same batch as its request wins over the missing library,
            // so the caller gets the answer it asked for.
            if (stopping || std::find(cancels.begin(), cancels.end(), transfer->id) != cancels.end()) {
                outcome.errorCode = URLError::cancelled;
                outcome.errorText = QStringLiteral("the request was cancelled");
            } else {
                outcome.errorCode = URLError::cannotConnectToHost;
                outcome.errorText = why;
            }
            const Completion completion = std::move(transfer->completion);
            completion(std::move(outcome));
        }
        if (stopping) {
            return;
        }
    }
}

void HttpTransport::Engine::run()
{
    if (!waitForFirstTransaction()) {
        return;
    }
    try {
        m_curl = &CurlLibrary::functions();
    } catch (const CurlLibrary::Unavailable& error) {
        qCWarning(httpTransportLog) << "HTTP transport without libcurl, every request fails:" << error.what();
        refuseEverything(QString::fromUtf8(error.what()));
        return;
    }
    const CurlLibrary::Functions& curl = *m_curl;
    CURLM* multi = curl.curl_multi_init();
    // Curl reads 0 as no limit, so zero and negative settings are raised to 1.
    curl.curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(std::max(1, m_options.maxConnectionsPerHost)));
    {
        std::lock_guard lock(m_wakeMutex);
        // Until now wakeWorker() used the condition variable, which nobody waits on any more. No
        // request is lost by that: it was queued before the wake, and the first pass below takes
        // the queue after m_multi is set.
        m_multi = multi;
    }
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> incoming;
        std::vector<quint64> cancels;
        bool stopping = false;
        {
            std::lock_guard lock(m_mutex);
            // Both queues and the flag are taken under one lock. As start() refuses transfers once
            // m_stopping is set, a pass that sees the flag has also taken the last transfer there
            // will be.
            incoming.swap(m_incoming);
            cancels.swap(m_cancels);
            stopping = m_stopping;
        }
        // New transfers begin before the cancellations are applied. A cancel() that quickly
        // follows its start() can arrive in the same pass and would otherwise find nothing in
        // m_active and be forgotten.
        for (auto& transfer : incoming) {
            begin(std::move(transfer));
        }
        for (quint64 id : cancels) {
            if (auto found = m_active.find(id); found != m_active.end()) {
                finish(found->second.get(), CURLE_OK, URLError::cancelled);
            }
        }
        if (stopping) {
            // finish() erases the entry, so the first one is looked up afresh each time.
            while (!m_active.empty()) {
                finish(m_active.begin()->second.get(), CURLE_OK, URLError::cancelled);
            }
            break;
        }

        int running = 0;
        curl.curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl.curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* transfer = nullptr;
            curl.curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer) {
                // The result is passed by value because the message does not outlive finish(),
                // which removes its handle from the multi handle.
                finish(transfer, message->data.result);
            }
        }
        const SteadyTime now = steady_clock::now();
        // Runs after the finished transfers are collected, so an answer completed in this pass
        // wins over a time-out that falls due in the same moment.
        expireTimedOut(now);
        curl.curl_multi_poll(multi, nullptr, 0, int(nextWaitMs(now)), nullptr);
    }

    for (void* easy : m_idleHandles) {
        curl.curl_easy_cleanup(static_cast<CURL*>(easy));
    }
    m_idleHandles.clear();
    // Held over both steps so that no other thread can wake a multi handle that is being freed.
    // Later wakes see null and go to the condition variable.
    std::lock_guard lock(m_wakeMutex);
    curl.curl_multi_cleanup(multi);
    m_multi = nullptr;
}

// Gives the transfer a handle, a parked one if there is any, and starts it. The idle time runs
// from here, so waiting for a free connection to the host counts as silence.
void HttpTransport::Engine::begin(std::unique_ptr<Transfer> transfer)
{
    CURL* easy = nullptr;
    if (!m_idleHandles.empty()) {
        easy = static_cast<CURL*>(m_idleHandles.back());
        m_idleHandles.pop_back();
    } else {
        easy = m_curl->curl_easy_init();
    }
    transfer->curl = m_curl;
    transfer->easy = easy;
    transfer->lastActivity = steady_clock::now();
    configure(*transfer, m_options);
    Transfer* raw = transfer.get();
    // Entered before the handle is added, because finish() on a failed add expects to find and
    // erase the entry.
    m_active.emplace(raw->id, std::move(transfer));
    if (m_curl->curl_multi_add_handle(multiOf(m_multi), easy) != CURLM_OK) {
        finish(raw, CURLE_FAILED_INIT);
    }
}

// The one way out for a transfer in m_active. ownError is set when the engine itself ends the
// transfer, as timed out or cancelled, and then curlResult plays no part in the outcome.
void HttpTransport::Engine::finish(Transfer* transfer, int curlResult, std::optional<int> ownError)
{
    const auto result = CURLcode(curlResult);
    Outcome outcome;
    const bool completed = !ownError && result == CURLE_OK;
    outcome.metrics = collectMetrics(*transfer, completed);
    if (completed) {
        long status = 0;
        m_curl->curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        HttpResponse response;
        response.status = int(status);
        response.headers = std::move(transfer->responseHeaders);
        response.body = std::move(transfer->responseBody);
        response.url = transfer->request.url;
        outcome.response = std::move(response);
    } else if (ownError) {
        outcome.errorCode = *ownError;
        outcome.errorText = *ownError == URLError::timedOut ? QStringLiteral("the request timed out")
                                                            : QStringLiteral("the request was cancelled");
    } else if (transfer->resendRefused || result == CURLE_SEND_FAIL_REWIND) {
        // The connection closed before any answer and the request was not sent again.
        outcome.errorCode = URLError::networkConnectionLost;
        outcome.errorText = QStringLiteral("the connection closed before any answer");
    } else {
        long osErrno = 0;
        m_curl->curl_easy_getinfo(transfer->easy, CURLINFO_OS_ERRNO, &osErrno);
        outcome.errorCode = urlErrorCode(result, osErrno, transfer->overCap);
        outcome.errorText = outcome.errorCode == URLError::dataLengthExceedsMaximum
                                ? QStringLiteral("the response body is larger than allowed")
                                : QString::fromUtf8(m_curl->curl_easy_strerror(result));
    }

    // The awaiting thread resumes while the handle is put back for the next transfer.
    const Completion completion = std::move(transfer->completion);
    // Runs on the worker without m_mutex held, so it may call start() or cancel(), but while it
    // runs all other transfers stand still.
    completion(std::move(outcome));

    // The order matters: the handle leaves the multi handle before the header list it refers to is
    // freed, the reset clears its pointers into this transfer, and erasing comes last because it
    // destroys the transfer. A reset keeps live connections, so they can be reused.
    m_curl->curl_multi_remove_handle(multiOf(m_multi), transfer->easy);
    m_curl->curl_slist_free_all(transfer->headerList);
    transfer->headerList = nullptr;
    m_curl->curl_easy_reset(transfer->easy);
    m_idleHandles.push_back(transfer->easy);
    transfer->easy = nullptr;
    m_active.erase(transfer->id);
}

// Collects first and finishes afterwards, since finish() erases from m_active and would invalidate
// the iterator of the loop.
void HttpTransport::Engine::expireTimedOut(SteadyTime now)
{
    std::vector<Transfer*> expired;
    for (auto& [id, transfer] : m_active) {
        if (now >= transfer->deadline || now - transfer->lastActivity >= transfer->idle) {
            expired.push_back(transfer.get());
        }
    }
    for (Transfer* transfer : expired) {
        finish(transfer, CURLE_OK, URLError::timedOut);
    }
}

// The poll time until the next thing is due: curl's own timer, a deadline or an idle limit,
// whichever is first. Curl reports -1 when it has no timer running.
long HttpTransport::Engine::nextWaitMs(SteadyTime now) const
{
    // With nothing to do the worker sleeps until a request, a cancellation or the stop wakes it
    // (curl_multi_wakeup), so an idle program is not woken every second; an hour bounds the wait.
    long wait = m_active.empty() ? 3'600'000 : 1000;
    long curlWait = -1;
    m_curl->curl_multi_timeout(multiOf(m_multi), &curlWait);
    if (curlWait >= 0) {
        wait = std::min(wait, curlWait);
    }
    for (const auto& [id, transfer] : m_active) {
        const SteadyTime due = std::min(transfer->deadline, transfer->lastActivity + transfer->idle);
        // The cast drops fractions, so one is added: 250.7 ms left gives 251. Without it the last
        // fraction of a millisecond would give 0 and the loop would spin until the limit was
        // reached.
        const auto remaining = duration_cast<milliseconds>(due - now).count() + 1;
        wait = std::min(wait, std::max<long>(0, long(remaining)));
    }
    return wait;
}
