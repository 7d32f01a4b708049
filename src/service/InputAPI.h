#pragma once

#include "core/CancellationToken.h"
#include "core/HttpRequest.h"
#include "core/InputDecoder.h"
#include "core/InputEnvelope.h"
#include "core/InputJob.h"
#include "core/InputRequest.h"
#include "service/HttpResponse.h"
#include "service/ServiceContext.h"

#include <QList>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct CreateInputJob;
class InputAuthentication;
class InputCredentialStore;
class InputProductAdapter;

// The client of the voice-input service for one user: every voice-input request goes through its
// one pipeline, request(). The pipeline refuses paths outside the voice-input service, asks
// InputAuthentication for the session of this user, sends the request with the client identity
// headers, renews the session once and resends after a 401, turns every answer outside 2xx into an
// InputFailure with the status and the request id (reported for telemetry), and unwraps the reply
// envelope. It writes the latency stages "credentials" and "http_request" of each request.
//
// A plain value: it keeps no connection, cache or lock of its own, copies may be used at once, and
// every operation works on its own copy, so a client may go away while its operations run. When
// the context carries a product's adapter, whole requests are handed to it instead.
// Operations run on the UI thread (InputAuthentication is confined to it); blocking work (keyring,
// file reads, decoding) runs in the background.
class InputAPI
{
public:
    // The session's keepers every client of the process shares; the composition root makes them once.
    struct Services
    {
        std::shared_ptr<InputAuthentication> authentication;
        std::shared_ptr<InputCredentialStore> credentialStore;
    };

    using QueryItems = InputRequest::QueryItems;
    using Reader = InputRequest::Reader;

    // One request of the voice-input service for a user, answered with the success body (the
    // service's envelope) after the request's reader, if any, has read it: the entry point of layers
    // that must not depend on this one (the repository of the shared store).
    using Sender = std::function<QCoro::Task<QByteArray>(InputRequest request)>;

    static constexpr std::chrono::seconds requestTimeout{60};
    // The largest answer body read; one byte more is refused before any decoding.
    static constexpr qint64 maximumResponseBytes = 4'194'304;
    // The largest recording uploaded; one byte more is refused before anything is sent.
    static constexpr qint64 maximumAudioBytes = 10'485'760;
    // Cancelling the job of a client request looks it up this often, pausing after each 404.
    static constexpr int cancellationLookups = 5;
    static constexpr std::chrono::milliseconds cancellationLookupPause{300};

    // Requests go to the context's endpoint over its transport, or to its product when it has one.
    InputAPI(QUuid userId, ServiceContext context, Services services);

    const QUuid& userId() const { return m_userId; }
    const std::shared_ptr<InputProductAdapter>& adapter() const { return m_context.product; }

    // Sends one request for this client's user (whatever user and reader the request names) and
    // returns the "data" member of the success answer, read as T.
    //
    // `path` is relative to the base URL, without a leading "/": "input", or a path whose first
    // segment begins with "input-" or is "input" followed by more segments. Empty, "." and ".."
    // segments and any "?", "#", "%", "\" or white space are refused; query values go in `query`.
    // A request without a body passes "application/json" as content type like one with a JSON body.
    //
    // Throws InputFailure: "INPUT_INVALID_REQUEST" for a refused path (nothing is sent),
    // "INPUT_ACCOUNT_CHANGED" when the session belongs to another user before sending or after the
    // answer, "INPUT_INVALID_RESPONSE" for an answer body over the limit, and for a refused request
    // the service's failure (or "INPUT_REQUEST_FAILED") with the status and the request's own
    // "X-Request-ID". The errors of InputAuthentication, of the transport (URLError) and of reading
    // the success body pass on unchanged.
    template <typename T>
    QCoro::Task<T> request(InputRequest request) const
    {
        std::shared_ptr<std::optional<T>> result = std::make_shared<std::optional<T>>();
        request.userId = m_userId;
        request.read = [result](const QByteArray& bytes) {
            result->emplace(InputCoding::makeDecoder().decode<InputEnvelope<T>>(bytes).data);
        };
        // Named, never a temporary of the co_await expression: GCC 12 may destroy such a temporary twice.
        QCoro::Task<QByteArray> performing = perform(*this, std::move(request));
        co_await performing;
        co_return std::move(**result);
    }

    // The pipeline of a copy of this client as a Sender, returning the success body after the
    // request's reader (when given) has read it. The query after a "?" in the path is split into its
    // items, which are sent encoded again; the path before it is checked as above. A request for
    // another user fails with "INPUT_ACCOUNT_CHANGED".
    Sender sender() const;

    // Obtains a usable session ahead of need (a renewal, when due, happens now instead of at the
    // upload) and writes the stage "recording_credentials". Never fails.
    QCoro::Task<void> prepareCredentials() const;

    // Uploads a voice input: the job as JSON, or with `audioFile` (a local path) a multipart body
    // with the recording (at most maximumAudioBytes, else "INPUT_AUDIO_TOO_LARGE"). When the upload
    // fails other than with a 4xx answer (its answer may have been lost), the job of its client
    // request id is looked up once and returned when the service has it.
    QCoro::Task<InputJob> createJob(CreateInputJob job, std::optional<QString> audioFile,
                                    CancellationToken cancel = {}) const;
    // The job the service holds for a client request id.
    QCoro::Task<InputJob> recoverJob(QUuid clientRequestId, CancellationToken cancel = {}) const;
    // The current state of a job; a finished job is returned as it is, without a request.
    QCoro::Task<InputJob> job(InputJob job, CancellationToken cancel = {}) const;
    QCoro::Task<void> cancelJob(QUuid jobId, CancellationToken cancel = {}) const;
    // Cancels the job of a client request while it runs, waiting for it to appear when the service
    // does not know it yet. Never fails: the outcome is not known to the caller.
    QCoro::Task<void> cancelJobForClientRequest(QUuid clientRequestId, CancellationToken cancel = {}) const;
    // Tells the service whether the job's result reached the user's text field.
    QCoro::Task<void> sendDeliveryReceipt(QUuid jobId, QUuid installationId, QString outcome, QString reason,
                                          CancellationToken cancel = {}) const;

    // The JSON of a delivery receipt: exactly "result_id", "installation_id", "outcome", "reason".
    static QByteArray deliveryReceipt(const QUuid& jobId, const QUuid& installationId, const QString& outcome,
                                      const QString& reason);

private:
    struct Exchange;

    // The pipeline; hands the success body to the request's reader (reading errors are reported as
    // the pipeline's), or returns it unread when there is none.
    static QCoro::Task<QByteArray> perform(InputAPI self, InputRequest request);
    // The whole request handed to the product's adapter.
    static QCoro::Task<QByteArray> performByProduct(InputAPI self, InputRequest request);
    // Sends the request with the current credentials and, after a 401, once more with renewed ones.
    static QCoro::Task<Exchange> sendWithRenewal(InputAPI self, InputRequest request, QUrl url);
    // One attempt: the transport's failures, an answer over the limit and a changed account end it.
    static QCoro::Task<HttpResponse> sendOnce(InputAPI self, HttpRequest request, InputRequest call);
    // Throws the service's failure of a refused request, with its status and request id.
    static QCoro::Task<void> throwServiceFailure(QUrl endpoint, HttpRequest request, HttpResponse response,
                                                 CancellationToken cancel);
    static QCoro::Task<QByteArray> sendFor(InputAPI self, InputRequest request);
    static QCoro::Task<InputJob> upload(InputAPI self, CreateInputJob job, std::optional<QString> audioFile,
                                        CancellationToken cancel);

    QUuid m_userId;
    ServiceContext m_context;
    Services m_services;
};
