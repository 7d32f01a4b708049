#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A store of small secrets, one item per (service, account[, access group]). Every call blocks on the
// secret service, so callers run it off the UI thread.
class Keychain
{
public:
    enum class Status
    {
        success,
        itemNotFound,
        duplicateItem,
        // The keyring is locked, missing or unreachable: nothing can be said about the item.
        unavailable,
    };

    struct Query
    {
        QString service;
        QString account;
        std::optional<QString> accessGroup;
    };

    struct ReadResult
    {
        Status status = Status::unavailable;
        QByteArray data;
    };

    virtual ~Keychain() = default;

    // Looks the item up; with returnData the secret comes back too.
    virtual ReadResult copyMatching(const Query& query, bool returnData) = 0;
    // Adds a new item; duplicateItem when one exists.
    virtual Status add(const Query& query, const QByteArray& data) = 0;
    // Replaces the secret of the existing item; itemNotFound when there is none.
    virtual Status update(const Query& query, const QByteArray& data) = 0;
    // Deletes the item; itemNotFound when there is none.
    virtual Status remove(const Query& query) = 0;
};
