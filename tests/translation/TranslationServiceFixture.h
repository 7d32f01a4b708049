#pragma once

#include "core/CancellationError.h"
#include "core/InputCredentials.h"
#include "core/InputDecodingError.h"
#include "core/InputEncodingError.h"
#include "core/InputFailure.h"
#include "core/NotificationCenter.h"
#include "core/TranslationServiceError.h"
#include "core/URLError.h"
#include "core/WrenikRequestFailure.h"
#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"
#include "store/InputCredentialStore.h"
#include "support/FakeKeychain.h"
#include "support/FakeService.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/VirtualTimeRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

// One signed-in user of the translation features and the real collaborators of their requests:
// InputAuthentication renewing against FakeService, the session in an in-memory keychain, a transport
// of the test's own and a virtual clock. Failure reports posted for telemetry are collected.
class TranslationServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure, &receiver,
                         [this](const WrenikRequestFailure& failure) { reports.append(failure); });
        signIn(user, QStringLiteral("first"));
    }

    ServiceContext context() { return testServiceContext(service.url(QStringLiteral("/v1")), transport, clock); }

    static QString accessToken(const QUuid& subject, const QString& label)
    {
        return unsignedJwt(
            {{QStringLiteral("sub"), subject.toString(QUuid::WithoutBraces)}, {QStringLiteral("jti"), label}});
    }

    // Stores a session of `who` that stays fresh for ten days of virtual time.
    InputCredentials signIn(const QUuid& who, const QString& label)
    {
        const double now = clock->now().toSecsSinceEpoch();
        const InputCredentials credentials(accessToken(who, label), QStringLiteral("refresh-") + label,
                                           now + 10 * 86400, now + 20 * 86400, who);
        store->save(credentials);
        return credentials;
    }

    // The refresh endpoint's answer with a renewed session of the user named `label`.
    void scriptRefresh(const QString& label)
    {
        const QJsonObject data{
            {QStringLiteral("access_token"), accessToken(user, label)},
            {QStringLiteral("refresh_token"), QStringLiteral("refresh-") + label},
            {QStringLiteral("expires_at"), QStringLiteral("2030-01-01T00:00:00Z")},
            {QStringLiteral("refresh_expires_at"), QStringLiteral("2030-02-01T00:00:00Z")},
            {QStringLiteral("user_identifier"), user.toString(QUuid::WithoutBraces)},
        };
        service.on("POST", QStringLiteral("/v1/identity/refresh-token"),
                   FakeService::Reply::json(
                       QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact)));
    }

    static FakeService::Reply json(const QJsonObject& object, int status = 200)
    {
        return FakeService::Reply::json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
    }

    // The requests the service received on one path.
    QList<FakeService::Request> requestsTo(const QString& path) const
    {
        QList<FakeService::Request> found;
        for (const FakeService::Request& request : service.requests()) {
            if (request.path == path) {
                found.append(request);
            }
        }
        return found;
    }

    // Serves events, moving the clock on to each sleeper's deadline, until `condition` holds; false
    // when it does not within `realTimeout`.
    bool runUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds realTimeout = std::chrono::seconds(5))
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.hasExpired(realTimeout.count())) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (condition()) {
                break;
            }
            if (const auto next = clock->nextDeadline()) {
                clock->advance(std::max(*next - clock->continuous(), Clock::Duration::zero()));
            }
        }
        return true;
    }

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return runInVirtualTime(std::move(task), *clock);
    }

    // What a failed operation ended with, in one word or text a table can name: "INPUT_..." for an
    // InputFailure, the message of a TranslationServiceError, "URLError", "encoding", "decoding",
    // "cancelled" or what() of anything else; "" when it did not fail.
    static QString outcomeOf(const std::exception_ptr& error)
    {
        if (!error) {
            return QString();
        }
        try {
            std::rethrow_exception(error);
        } catch (const InputFailure& failure) {
            return failure.effectiveCode().value_or(QStringLiteral("<no code>"));
        } catch (const TranslationServiceError& failure) {
            return failure.message;
        } catch (const URLError&) {
            return QStringLiteral("URLError");
        } catch (const InputEncodingError&) {
            return QStringLiteral("encoding");
        } catch (const InputDecodingError&) {
            return QStringLiteral("decoding");
        } catch (const CancellationError&) {
            return QStringLiteral("cancelled");
        } catch (const std::exception& other) {
            return QString::fromUtf8(other.what());
        }
    }

    template <typename T>
    QString outcomeOf(QCoro::Task<T> task)
    {
        try {
            run(std::move(task));
        } catch (...) {
            return outcomeOf(std::current_exception());
        }
        return QString();
    }

    static inline const QString networkMessage =
        QStringLiteral("Unable to connect. Check your connection and try again.");

    FakeService service;
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    std::shared_ptr<InputCredentialStore> store = std::make_shared<InputCredentialStore>(keychain, clock);
    std::shared_ptr<InputAuthentication> authentication = std::make_shared<InputAuthentication>(context(), store);
    const QUuid user = QUuid::createUuid();
    QObject receiver;
    QList<WrenikRequestFailure> reports;
};
