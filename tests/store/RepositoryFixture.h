#pragma once

#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "service/HttpTransport.h"
#include "store/InputCache.h"
#include "store/InputRepository.h"
#include "store/InputSharedStorage.h"
#include "support/AwaitTask.h"
#include "support/FailureCodes.h"
#include "support/FakeService.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Sends the repository's requests over real HTTP to a FakeService under "/v1/", the way the request
// pipeline does: bearer token, content type, If-Match and Idempotency-Key only when given; an answer
// outside 2xx becomes an InputFailure read from its body, with the HTTP status.
inline InputRepository::RequestSender serviceSender(FakeService& service, HttpTransport& transport)
{
    return [&service, &transport](InputRequest call) -> QCoro::Task<QByteArray> {
        HttpRequest request(service.url(QStringLiteral("/v1/") + call.path), call.method.toLatin1());
        request.setHeader("Authorization", "Bearer test-token");
        request.setHeader("Content-Type", call.contentType.toLatin1());
        if (call.ifMatch) {
            request.setHeader("If-Match", call.ifMatch->toLatin1());
        }
        if (call.idempotencyKey) {
            request.setHeader("Idempotency-Key",
                              call.idempotencyKey->toString(QUuid::WithoutBraces).toUpper().toLatin1());
        }
        request.body = call.body.value_or(QByteArray());
        const InputRequest::Reader read = call.read;
        auto sending = transport.send(request, call.cancel);
        const HttpResponse response = co_await std::move(sending);
        if (response.status < 200 || response.status > 299) {
            InputFailure failure(QStringLiteral("INPUT_REQUEST_FAILED"));
            try {
                failure = InputCoding::makeDecoder().decode<InputFailure>(response.body);
            } catch (const std::exception&) {
            }
            failure.status = response.status;
            throw failure;
        }
        if (read) {
            read(response.body);
        }
        co_return response.body;
    };
}

inline QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// A change built field by field, with the meaning the repository reads from those fields when it
// reads the outbox from its file.
inline InputMutation asRead(InputMutation change)
{
    change.target = InputMutation::readTarget(change.path, change.method, change.etag, change.key);
    return change;
}

inline QJsonObject jsonObject(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

class RepositoryTest : public ::testing::Test
{
protected:
    static inline const QUuid userId = QUuid::fromString(QStringLiteral("{0b6f1c2a-3d4e-4f50-8a6b-7c8d9e0f1a2b}"));

    RepositoryTest()
        : storage(userId, dir.path(), *clock), repository(storage, serviceSender(service, transport), clock)
    {
    }

    QString path(const QString& name) const { return storage.filePath(name); }

    QByteArray fileBytes(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    std::optional<InputCache> stored() const { return storage.read<InputCache>(InputCache::fileName); }

    // Writes the cache as the store would, without a change.
    void store(const InputCache& cache) const { storage.write(cache, InputCache::fileName); }

    // The other files of the user's directory (lock files aside), sorted.
    QStringList otherFiles() const
    {
        QStringList names = QDir(storage.root()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".lock")); });
        return names;
    }

    QTemporaryDir dir;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    FakeService service;
    HttpTransport transport;
    InputSharedStorage storage;
    InputRepository repository;
};
