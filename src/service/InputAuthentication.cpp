#include "service/InputAuthentication.h"

#include "core/Background.h"
#include "core/InputDecoder.h"
#include "core/InputEnvelope.h"
#include "core/InputFailure.h"
#include "core/InputProduct.h"
#include "core/InputProductAdapter.h"
#include "core/InternetDateTime.h"
#include "core/SingleFlight.h"
#include "core/WrenikRefreshError.h"
#include "core/WrenikRequestFailure.h"
#include "store/InputCredentialStore.h"
#include "store/InputFileLease.h"
#include "store/InputSharedStorage.h"

#include <QDir>

namespace {

constexpr std::chrono::milliseconds refreshTimeout{20'000};

[[noreturn]] void signInRequired()
{
    throw InputFailure(QStringLiteral("INPUT_SIGN_IN_REQUIRED"), 401);
}

bool mayUseStored(const InputCredentials& stored, const std::optional<QString>& rejected, const QDateTime& now)
{
    return stored.isAccessTokenFresh(now) && (!rejected || *rejected != stored.accessToken);
}

} // namespace

InputAuthentication::Refreshed InputAuthentication::Refreshed::decode(const InputJsonReader& reader)
{
    Refreshed r;
    r.accessToken = reader.required<QString>(u"accessToken");
    r.refreshToken = reader.required<QString>(u"refreshToken");
    r.expiresAt = reader.required<QString>(u"expiresAt");
    r.refreshExpiresAt = reader.required<QString>(u"refreshExpiresAt");
    r.userIdentifier = reader.required<QUuid>(u"userIdentifier");
    return r;
}

struct InputAuthentication::State
{
    ServiceContext context;
    std::shared_ptr<InputCredentialStore> store;
    WrenikRefreshRequest::Transport transport;
    double refreshLockTimeoutSeconds = 30.0;
    SingleFlight<InputCredentials> inFlight;
};

namespace {

using State = InputAuthentication::State;

// Reads the stored session on a background thread.
QCoro::Task<std::optional<InputCredentials>> loadStored(const std::shared_ptr<State>& state)
{
    return Background::run([store = state->store] { return store->loadOrThrow(); });
}

QCoro::Task<InputCredentials> performRefresh(std::shared_ptr<State> state, QUuid userId,
                                             std::optional<QString> rejectedAccessToken)
{
    const std::shared_ptr<Clock> clock = state->context.clock;
    auto resolving =
        Background::run([product = state->context.product] { return InputSharedStorage::rootDirectory(product); });
    const QString root = co_await std::move(resolving);
    auto acquiring = InputFileLease::acquire(QDir(root).filePath(QStringLiteral("refresh.lock")),
                                             state->refreshLockTimeoutSeconds, clock);
    const auto lease = co_await std::move(acquiring);

    auto loading = loadStored(state);
    const std::optional<InputCredentials> stored = co_await std::move(loading);
    if (!stored || stored->userId != userId) {
        signInRequired();
    }
    // Another process, or an earlier refresh, may have renewed the session while we waited.
    if (mayUseStored(*stored, rejectedAccessToken, clock->now())) {
        co_return *stored;
    }

    QUrl url = state->context.endpoint;
    url.setPath(url.path() + QStringLiteral("/identity/refresh-token"));
    HttpRequest request(url, QByteArrayLiteral("POST"));
    state->context.client.apply(request);
    request.timeout = refreshTimeout;

    QByteArray body;
    try {
        const auto pause = [clock](double seconds) { return clock->sleepFor(clockSeconds(seconds)); };
        auto sending =
            WrenikRefreshRequest::send(request, stored->refreshToken, stored->generation, state->transport, pause);
        body = co_await std::move(sending);
    } catch (const WrenikRefreshError& error) {
        WrenikRequestFailure::report(std::current_exception(), error.status, request, state->context.endpoint);
        throw;
    } catch (...) {
        WrenikRequestFailure::report(std::current_exception(), std::nullopt, request, state->context.endpoint);
        throw;
    }

    const auto refreshed = InputCoding::makeDecoder().decode<InputEnvelope<InputAuthentication::Refreshed>>(body).data;
    if (refreshed.userIdentifier != userId) {
        throw InputFailure(QStringLiteral("INPUT_ACCOUNT_CHANGED"));
    }
    if (accessTokenSubject(refreshed.accessToken) != userId) {
        throw InputFailure(QStringLiteral("INPUT_ACCOUNT_CHANGED"));
    }
    const double expiresAt = InputAuthentication::parseServiceDate(refreshed.expiresAt);
    const double refreshExpiresAt = InputAuthentication::parseServiceDate(refreshed.refreshExpiresAt);
    const InputCredentials renewed(refreshed.accessToken, refreshed.refreshToken, expiresAt, refreshExpiresAt, userId);

    auto saving = Background::run([store = state->store, renewed, expectedGeneration = stored->generation] {
        store->save(renewed, expectedGeneration);
    });
    co_await std::move(saving);
    co_return renewed;
}

QCoro::Task<InputCredentials> credentials(std::shared_ptr<State> state, std::optional<QString> rejectedAccessToken)
{
    InputProduct::requireConfigured();
    if (const auto product = state->context.product) {
        auto asking = product->currentCredentials(rejectedAccessToken);
        co_return co_await std::move(asking);
    }
    auto loading = loadStored(state);
    const std::optional<InputCredentials> stored = co_await std::move(loading);
    if (!stored) {
        signInRequired();
    }
    if (mayUseStored(*stored, rejectedAccessToken, state->context.clock->now())) {
        co_return *stored;
    }
    const auto refresh = [state, userId = stored->userId, rejectedAccessToken] {
        return performRefresh(state, userId, rejectedAccessToken);
    };
    auto joining = state->inFlight.run(refresh);
    co_return co_await std::move(joining);
}

} // namespace

InputAuthentication::InputAuthentication(ServiceContext context, std::shared_ptr<InputCredentialStore> store,
                                         WrenikRefreshRequest::Transport transport)
    : m_state(std::make_shared<State>())
{
    if (!transport) {
        transport = [session = context.transport](HttpRequest request) { return session->send(std::move(request)); };
    }
    m_state->context = std::move(context);
    m_state->store = std::move(store);
    m_state->transport = std::move(transport);
}

InputAuthentication::~InputAuthentication() = default;

QCoro::Task<InputCredentials> InputAuthentication::currentCredentials(std::optional<QString> rejectedAccessToken)
{
    return credentials(m_state, std::move(rejectedAccessToken));
}

void InputAuthentication::setRefreshLockTimeout(double seconds)
{
    m_state->refreshLockTimeoutSeconds = seconds;
}

double InputAuthentication::parseServiceDate(const QString& text)
{
    const std::optional<InternetDateTime> date = InternetDateTime::parse(text);
    if (!date) {
        throw InputFailure(QStringLiteral("INPUT_REFRESH_FAILED"));
    }
    return date->secondsSince1970();
}
