#pragma once

#include "core/InputCredentials.h"
#include "core/NotificationCenter.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "service/HttpTransport.h"
#include "service/InputAPI.h"
#include "service/InputAuthentication.h"
#include "store/InputCredentialStore.h"
#include "support/AwaitTask.h"
#include "support/FakeService.h"
#include "support/InputProductTesting.h"
#include "support/LogCapture.h"
#include "support/NamespacedKeychain.h"
#include "support/TestServiceContext.h"
#include "support/TestTokens.h"
#include "support/VirtualClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One signed-in user and the pipeline's real collaborators: the session in the test session's
// keyring, InputAuthentication refreshing against FakeService, a transport of the test's own and a
// virtual clock. The shared store lives in a directory of this test, so tests running at the same
// time never meet on its lock files.
class InputAPIFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            GTEST_SKIP() << "no session bus: run inside scripts/test-session";
        }
        ASSERT_TRUE(dataHome.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());

        keychain = std::make_shared<NamespacedKeychain>(std::make_shared<SecretServiceKeychain>(),
                                                        QUuid::createUuid().toString(QUuid::WithoutBraces));
        store = std::make_shared<InputCredentialStore>(keychain, clock);
        authentication = std::make_shared<InputAuthentication>(context(), store);
        QObject::connect(&NotificationCenter::instance(), &NotificationCenter::wrenikRequestFailure, &receiver,
                         [this](const WrenikRequestFailure& failure) { reports.append(failure); });
    }

    void TearDown() override
    {
        if (store) {
            keychain->available = true;
            store->clear();
        }
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    // The context of this test's clients: FakeService, the test's transport and virtual clock, and
    // the product, when one carries the requests.
    ServiceContext context(std::shared_ptr<InputProductAdapter> product = nullptr)
    {
        return testServiceContext(service.url(QStringLiteral("/v1")), transport, clock, std::move(product));
    }
    InputAPI::Services services() { return {authentication, store}; }
    InputAPI api(std::shared_ptr<InputProductAdapter> adapter = nullptr)
    {
        return InputAPI(user, context(std::move(adapter)), services());
    }

    // An access token whose payload names `subject`; `label` tells tokens apart.
    static QString accessToken(const QUuid& subject, const QString& label)
    {
        return unsignedJwt(
            {{QStringLiteral("sub"), subject.toString(QUuid::WithoutBraces)}, {QStringLiteral("jti"), label}});
    }

    // Stores a session of `user` whose access token is fresh for an hour of virtual time.
    InputCredentials signIn(const QString& label = QStringLiteral("first"))
    {
        const double now = clock->now().toSecsSinceEpoch();
        const InputCredentials credentials(accessToken(user, label), QStringLiteral("refresh-") + label, now + 3600,
                                           now + 86400, user);
        store->save(credentials);
        return credentials;
    }

    // The reply of the refresh endpoint with a session named `label`.
    FakeService::Reply refreshReply(const QString& label) const
    {
        const QJsonObject data{
            {QStringLiteral("access_token"), accessToken(user, label)},
            {QStringLiteral("refresh_token"), QStringLiteral("refresh-") + label},
            {QStringLiteral("expires_at"), QStringLiteral("2030-01-01T00:00:00Z")},
            {QStringLiteral("refresh_expires_at"), QStringLiteral("2030-02-01T00:00:00Z")},
            {QStringLiteral("user_identifier"), user.toString(QUuid::WithoutBraces)},
        };
        return FakeService::Reply::json(
            QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact));
    }

    // The JSON of a service job.
    static QByteArray jobJson(const QUuid& id, const QUuid& clientRequestId, const QString& status)
    {
        const QJsonObject job{
            {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("client_request_id"), clientRequestId.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("status"), status},
            {QStringLiteral("revision"), 1},
            {QStringLiteral("result_expired"), false},
        };
        return QJsonDocument(job).toJson(QJsonDocument::Compact);
    }
    static FakeService::Reply envelope(const QByteArray& data, int status = 200)
    {
        return FakeService::Reply::json("{\"data\":" + data + "}", status);
    }

    // The latency lines of one stage, as "request=<id> " prefixes.
    QStringList stageRequests(const QString& stage) const
    {
        static const QRegularExpression line(QStringLiteral("^stage=(\\S+) request=(\\S+) elapsed_ms="));
        QStringList found;
        for (const QString& message : logs.messages(QStringLiteral("app.quibrel.input.latency"))) {
            const auto match = line.match(message);
            if (match.hasMatch() && match.captured(1) == stage) {
                found.append(match.captured(2));
            }
        }
        return found;
    }

    static QString upper(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    FakeService service;
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<NamespacedKeychain> keychain;
    std::shared_ptr<InputCredentialStore> store;
    std::shared_ptr<InputAuthentication> authentication;
    const QUuid user = QUuid::createUuid();
    LogCapture logs;
    QObject receiver;
    QList<WrenikRequestFailure> reports;
};
