#pragma once

#include "dictation/AccountSession.h"

#include <QStringList>

// The central model's part in the account's operations, recorded: each call by its name, in order,
// so that a test of the account alone sees what a sign-in or a sign-out asks of the model. The
// dictation it reports running is the test's to set.
class RecordingAccountHost : public AccountSession::Host
{
public:
    bool dictationBusy() const override { return dictating; }
    void showMessage(const std::optional<QString>& shown) override
    {
        message = shown;
        calls.append(QStringLiteral("message"));
    }
    void requestWindow() override { calls.append(QStringLiteral("window")); }
    void abandonDictation() override { calls.append(QStringLiteral("abandonDictation")); }
    void dropLastResult() override { calls.append(QStringLiteral("dropLastResult")); }
    void storeFailed(std::exception_ptr) override { calls.append(QStringLiteral("storeFailed")); }
    void userPublished() override { calls.append(QStringLiteral("userPublished")); }
    void userStoreRead(const QUuid& reader, const InputCache&) override
    {
        calls.append(QStringLiteral("userStoreRead"));
        readFor = reader;
    }
    QCoro::Task<void> synchronise() override
    {
        calls.append(QStringLiteral("synchronise"));
        co_return;
    }
    void signedIn() override { calls.append(QStringLiteral("signedIn")); }
    void userLeft() override { calls.append(QStringLiteral("userLeft")); }

    bool dictating = false;
    std::optional<QString> message;
    std::optional<QUuid> readFor;
    QStringList calls;
};
