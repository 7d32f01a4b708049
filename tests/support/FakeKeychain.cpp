#include "support/FakeKeychain.h"

QString FakeKeychain::keyOf(const Query& query)
{
    return query.service + QLatin1Char('\n') + query.account + QLatin1Char('\n') +
           query.accessGroup.value_or(QString());
}

bool FakeKeychain::takeWriteFailure()
{
    const bool fail = failNextWrite || !available;
    failNextWrite = false;
    if (!fail) {
        ++m_writes;
    }
    return fail;
}

Keychain::ReadResult FakeKeychain::copyMatching(const Query& query, bool returnData)
{
    QMutexLocker lock(&m_mutex);
    if (!available) {
        return {Status::unavailable, {}};
    }
    const auto it = m_items.constFind(keyOf(query));
    if (it == m_items.cend()) {
        return {Status::itemNotFound, {}};
    }
    return {Status::success, returnData ? *it : QByteArray()};
}

Keychain::Status FakeKeychain::add(const Query& query, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    if (takeWriteFailure()) {
        return Status::unavailable;
    }
    if (m_items.contains(keyOf(query))) {
        return Status::duplicateItem;
    }
    m_items.insert(keyOf(query), data);
    return Status::success;
}

Keychain::Status FakeKeychain::update(const Query& query, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    if (takeWriteFailure()) {
        return Status::unavailable;
    }
    auto it = m_items.find(keyOf(query));
    if (it == m_items.end()) {
        return Status::itemNotFound;
    }
    *it = data;
    return Status::success;
}

Keychain::Status FakeKeychain::remove(const Query& query)
{
    QMutexLocker lock(&m_mutex);
    if (takeWriteFailure()) {
        return Status::unavailable;
    }
    return m_items.remove(keyOf(query)) > 0 ? Status::success : Status::itemNotFound;
}

QByteArray FakeKeychain::secret(const Query& query) const
{
    QMutexLocker lock(&m_mutex);
    return m_items.value(keyOf(query));
}

void FakeKeychain::setSecret(const Query& query, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(keyOf(query), data);
}

int FakeKeychain::writes() const
{
    QMutexLocker lock(&m_mutex);
    return m_writes;
}
