#pragma once

#include "platform/Keychain.h"

#include <atomic>
#include <memory>

// Passes every call to a real keychain with the service name made unique, so that tests running at
// the same time in one keyring never touch each other's items (or the user's). Turning `available`
// off plays a keyring that has become locked or unreachable.
class NamespacedKeychain final : public Keychain
{
public:
    NamespacedKeychain(std::shared_ptr<Keychain> inner, QString suffix)
        : m_inner(std::move(inner)), m_suffix(std::move(suffix))
    {
    }

    ReadResult copyMatching(const Query& query, bool returnData) override
    {
        return available ? m_inner->copyMatching(scoped(query), returnData) : ReadResult{Status::unavailable, {}};
    }
    Status add(const Query& query, const QByteArray& data) override
    {
        return available ? m_inner->add(scoped(query), data) : Status::unavailable;
    }
    Status update(const Query& query, const QByteArray& data) override
    {
        return available ? m_inner->update(scoped(query), data) : Status::unavailable;
    }
    Status remove(const Query& query) override
    {
        return available ? m_inner->remove(scoped(query)) : Status::unavailable;
    }

    std::atomic<bool> available{true};

private:
    Query scoped(Query query) const
    {
        query.service += QLatin1Char('.') + m_suffix;
        return query;
    }

    std::shared_ptr<Keychain> m_inner;
    QString m_suffix;
};
