#include "service/HttpTransport.h"

#include "core/Background.h"
#include "core/URLError.h"
#include "service/HttpTransportEngine.h"

#include <QObject>

#include <coroutine>
#include <optional>

using namespace std::chrono;

namespace {

// The same limit as the platform's URL loading: a longer chain is a loop.
constexpr int maxRedirects = 16;

int defaultPort(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(a) == defaultPort(b);
}

// The request of the next hop when the answer is a redirect that may be followed.
std::optional<HttpRequest> redirected(const HttpRequest& request, const HttpResponse& response)
{
    const int status = response.status;
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) {
        return std::nullopt;
    }
    const auto location = response.header("Location");
    if (!location || location->isEmpty()) {
        return std::nullopt;
    }
    const QUrl target = request.url.resolved(QUrl::fromEncoded(*location));
    const QString scheme = target.scheme();
    if (!target.isValid() || target.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return std::nullopt;
    }
    if (request.url.scheme() == QLatin1String("https") && scheme == QLatin1String("http")) {
        return std::nullopt;
    }

    HttpRequest next = request;
    next.url = target;
    const bool becomesGet =
        (status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST");
    if (becomesGet) {
        next.method = "GET";
        next.body.clear();
        next.removeHeader("Content-Type");
        next.removeHeader("Content-Length");
    }
    if (!sameOrigin(request.url, target)) {
        next.removeHeader("Authorization");
    }
    return next;
}

// Awaits one transaction of the engine. The worker hands the outcome over and posts the resumption
// to the awaiting coroutine's thread through `context`, a QObject of that thread that lives as long
// as the coroutine waits.
class Transaction
{
public:
    using Engine = HttpTransport::Engine;

    Transaction(Engine& engine, const HttpRequest& request, Engine::SteadyTime deadline, milliseconds idle,
                QObject* context, std::shared_ptr<quint64> id)
        : m_engine(engine), m_request(request), m_deadline(deadline), m_idle(idle), m_context(context),
          m_id(std::move(id)), m_outcome(std::make_shared<Engine::Outcome>())
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        *m_id = m_engine.start(m_request, m_deadline, m_idle,
                               [outcome = m_outcome, context = m_context, waiter](Engine::Outcome&& result) {
                                   *outcome = std::move(result);
                                   QMetaObject::invokeMethod(
                                       context, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
                               });
    }

    Engine::Outcome await_resume() { return std::move(*m_outcome); }

private:
    Engine& m_engine;
    const HttpRequest& m_request;
    Engine::SteadyTime m_deadline;
    milliseconds m_idle;
    QObject* m_context;
    std::shared_ptr<quint64> m_id;
    std::shared_ptr<Engine::Outcome> m_outcome;
};

} // namespace

HttpTransport::HttpTransport() : HttpTransport(Options{}) {}

HttpTransport::HttpTransport(Options options)
    : m_options(std::move(options)), m_engine(std::make_shared<Engine>(m_options))
{
    // A transport still held when the process exits (by a request that never resumed) must not have
    // its worker inside libcurl while the exit handlers tear down the libraries under it.
    m_exitKey = Background::addWorker([engine = std::weak_ptr<Engine>(m_engine)] {
        if (const auto alive = engine.lock()) {
            alive->stop();
        }
    });
}

HttpTransport::~HttpTransport()
{
    Background::removeWorker(m_exitKey);
    m_engine->stop();
}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request, CancellationToken token, MetricsObserver onMetrics)
{
    // The engine outlives this call even when the transport is destroyed while it waits.
    const std::shared_ptr<Engine> engine = m_engine;
    const auto deadline = steady_clock::now() + m_options.resourceTimeout;
    const milliseconds idle = request.timeout.value_or(m_options.requestTimeout);
    std::vector<HttpTransactionMetrics> transactions;
    const auto report = [&] {
        if (onMetrics) {
            onMetrics(transactions);
        }
    };

    // Receives the worker's hand-overs and the token's cancel on this coroutine's thread.
    QObject context;
    for (int hop = 0;; ++hop) {
        if (token.isCancelled()) {
            report();
            throw URLError(URLError::cancelled, QStringLiteral("the request was cancelled"));
        }
        const auto id = std::make_shared<quint64>(0);
        const auto connection = token.onCancel(&context, [weak = std::weak_ptr<Engine>(engine), id] {
            if (const auto alive = weak.lock()) {
                alive->cancel(*id);
            }
        });
        // A named awaiter: GCC 12 mishandles temporaries in the operand of co_await.
        Transaction transaction(*engine, request, deadline, idle, &context, id);
        Engine::Outcome outcome = co_await transaction;
        QObject::disconnect(connection);

        transactions.push_back(outcome.metrics);
        if (!outcome.response) {
            report();
            throw URLError(outcome.errorCode, outcome.errorText);
        }
        std::optional<HttpRequest> next = redirected(request, *outcome.response);
        if (!next) {
            report();
            co_return std::move(*outcome.response);
        }
        if (hop == maxRedirects) {
            report();
            throw URLError(URLError::httpTooManyRedirects, QStringLiteral("too many redirects"));
        }
        request = std::move(*next);
    }
}
