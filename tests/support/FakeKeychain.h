#pragma once

#include "platform/Keychain.h"

#include <QMap>
#include <QMutex>

// An in-memory Keychain for logic tests. `available = false` plays a locked or missing keyring;
// `failNextWrite` makes the next add/update/remove answer unavailable.
class FakeKeychain final : public Keychain
{
public:
    ReadResult copyMatching(const Query& query, bool returnData) override;
    Status add(const Query& query, const QByteArray& data) override;
    Status update(const Query& query, const QByteArray& data) override;
    Status remove(const Query& query) override;

    bool available = true;
    bool failNextWrite = false;

    // The stored secret of a query, or empty.
    QByteArray secret(const Query& query) const;
    void setSecret(const Query& query, const QByteArray& data);
    int writes() const;

private:
    static QString keyOf(const Query& query);
    bool takeWriteFailure();

    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_items;
    int m_writes = 0;
};
