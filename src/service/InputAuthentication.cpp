#include "service/InputAuthentication.h"

#include "core/Background.h"
#include "core/InputDecoder.h"
#include "core/InputEnvelope.h"
#include "core/InputFailure.h"
#include "core/InputProduct.h"
#include "core/InputProductAdapter.h"
#include "core/InternetDateTime.h"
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

InputAuthentication::InputAuthentication(ServiceContext context, std::shared_ptr<InputCredentialStore> store,
                                         WrenikRefreshRequest::Transport transport)
    : m_context(std::move(context)), m_store(std::move(store)), m_transport(std::move(transport)),
      m_clock(m_context.clock)
{
    if (!m_transport) {
        m_transport = [session = m_context.transport](HttpRequest request) {
            return session->send(std::move(request));
        };
    }
}

QCoro::Task<InputCredentials> InputAuthentication::currentCredentials(std::optional<QString> rejectedAccessToken)
{
    InputProduct::requireConfigured();
    if (const auto product = m_context.product) {
        auto asking = product->currentCredentials(rejectedAccessToken);
        co_return co_await std::move(asking);
    }
    auto loading = loadStored();
    const std::optional<InputCredentials> stored = co_await std::move(loading);
    if (!stored) {
        signInRequired();
    }
    if (mayUseStored(*stored, rejectedAccessToken, m_clock->now())) {
        co_return *stored;
    }
    auto joining = m_inFlight.run(
        [this, userId = stored->userId, rejectedAccessToken] { return performRefresh(userId, rejectedAccessToken); });
    co_return co_await std::move(joining);
}

QCoro::Task<InputCredentials> InputAuthentication::performRefresh(QUuid userId,
                                                                  std::optional<QString> rejectedAccessToken)
{
    auto resolving =
        Background::run([product = m_context.product] { return InputSharedStorage::rootDirectory(product); });
    const QString root = co_await std::move(resolving);
    auto acquiring = InputFileLease::acquire(QDir(root).filePath(QStringLiteral("refresh.lock")),
                                             refreshLockTimeoutSeconds, m_clock);
    const auto lease = co_await std::move(acquiring);

    auto loading = loadStored();
    const std::optional<InputCredentials> stored = co_await std::move(loading);
    if (!stored || stored->userId != userId) {
        signInRequired();
    }
    // Another process, or an earlier refresh, may have renewed the session while we waited.
    if (mayUseStored(*stored, rejectedAccessToken, m_clock->now())) {
        co_return *stored;
    }

    QUrl url = m_context.endpoint;
    url.setPath(url.path() + QStringLiteral("/identity/refresh-token"));
    HttpRequest request(url, QByteArrayLiteral("POST"));
    m_context.client.apply(request);
    request.timeout = refreshTimeout;

    QByteArray body;
    try {
        auto clock = m_clock;
        auto sending =
            WrenikRefreshRequest::send(request, stored->refreshToken, stored->generation, m_transport,
                                       [clock](double seconds) { return clock->sleepFor(clockSeconds(seconds)); });
        body = co_await std::move(sending);
    } catch (const WrenikRefreshError& error) {
        WrenikRequestFailure::report(std::current_exception(), error.status, request, m_context.endpoint);
        throw;
    } catch (...) {
        WrenikRequestFailure::report(std::current_exception(), std::nullopt, request, m_context.endpoint);
        throw;
    }

    const auto refreshed = InputCoding::makeDecoder().decode<InputEnvelope<Refreshed>>(body).data;
    if (refreshed.userIdentifier != userId) {
        throw InputFailure(QStringLiteral("INPUT_ACCOUNT_CHANGED"));
    }
    if (accessTokenSubject(refreshed.accessToken) != userId) {
        throw InputFailure(QStringLiteral("INPUT_ACCOUNT_CHANGED"));
    }
    const double expiresAt = parseServiceDate(refreshed.expiresAt);
    const double refreshExpiresAt = parseServiceDate(refreshed.refreshExpiresAt);
    const InputCredentials renewed(refreshed.accessToken, refreshed.refreshToken, expiresAt, refreshExpiresAt, userId);

    auto saving = Background::run([store = m_store, renewed, expectedGeneration = stored->generation] {
        store->save(renewed, expectedGeneration);
    });
    co_await std::move(saving);
    co_return renewed;
}

QCoro::Task<std::optional<InputCredentials>> InputAuthentication::loadStored() const
{
    return Background::run([store = m_store] { return store->loadOrThrow(); });
}

double InputAuthentication::parseServiceDate(const QString& text)
{
    const std::optional<InternetDateTime> date = InternetDateTime::parse(text);
    if (!date) {
        throw InputFailure(QStringLiteral("INPUT_REFRESH_FAILED"));
    }
    return date->secondsSince1970();
}
