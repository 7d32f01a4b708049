#pragma once

#include "service/CurlLibrary.h"
#include "service/HttpTransport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

// The worker side of HttpTransport: one thread that owns the curl multi handle and runs every
// transaction on it. Only start(), cancel() and stop() are called from other threads.
//
// The worker opens libcurl when the first transaction arrives, so a transport that sends nothing
// never maps it. Without the library every transaction fails as a server that cannot be reached
// does (URLError::cannotConnectToHost), after one warning.
class HttpTransport::Engine
{
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // The end of one transaction: an answer, or a URL error code with a short text.
    struct Outcome
    {
        std::optional<HttpResponse> response;
        int errorCode = 0;
        QString errorText;
        HttpTransactionMetrics metrics;
    };

    // Called once per transaction, on the worker thread, with its outcome.
    using Completion = std::function<void(Outcome&&)>;

    explicit Engine(const Options& options);
    ~Engine();

    // Queues one transaction (no redirect is followed) and returns its id. `deadline` ends it
    // whatever happens; `idle` ends it after that long without a byte going either way.
    quint64 start(const HttpRequest& request, SteadyTime deadline, std::chrono::milliseconds idle,
                  Completion completion);
    // Ends a transaction with URLError::cancelled; a finished or unknown id is ignored.
    void cancel(quint64 id);
    // Ends every transaction as cancelled and joins the worker. Called by the transport and by the
    // process's end (Background::finishBeforeExit), from any thread and as often as they like: every
    // call returns once the worker has ended.
    void stop();

    struct Transfer;

private:
    void wakeWorker();
    void run();
    bool waitForFirstTransaction();
    void refuseEverything(const QString& why);
    void begin(std::unique_ptr<Transfer> transfer);
    void finish(Transfer* transfer, int curlResult, std::optional<int> ownError = std::nullopt);
    void expireTimedOut(SteadyTime now);
    long nextWaitMs(SteadyTime now) const;

    Options m_options;
    // Set once by the worker when it opens the library, before m_multi.
    const CurlLibrary::Functions* m_curl = nullptr;
    void* m_multi = nullptr;
    std::thread m_thread;
    // Held by stop() until the worker has been joined.
    std::mutex m_stopMutex;

    // Guards m_multi against the worker's clean-up while another thread wakes the worker.
    std::mutex m_wakeMutex;
    std::mutex m_mutex;
    // Wakes the worker while it has no multi handle to wake it through.
    std::condition_variable m_wake;
    std::vector<std::unique_ptr<Transfer>> m_incoming;
    std::vector<quint64> m_cancels;
    bool m_stopping = false;
    quint64 m_nextId = 1;

    // Worker thread only.
    std::unordered_map<quint64, std::unique_ptr<Transfer>> m_active;
    std::vector<void*> m_idleHandles;
};
