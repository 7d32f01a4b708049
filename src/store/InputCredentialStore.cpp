/*
 * Keeps one session in the keychain and guards its changes with a file lock. Lookups go through
 * read(), which reports how the attempt ended; load() drops that reason, while loadOrThrow() turns
 * an unavailable keyring into an exception. Changes go through underLock(), so the look at the
 * stored session and the change that depends on it happen under one lock. The keychain is changed
 * first and a user's directory is removed last, as a best effort.
 */
#include "store/InputCredentialStore.h"

#include "core/ApplicationInfo.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/InputProduct.h"
#include "core/InputProductAdapter.h"
#include "core/WrenikRefreshError.h"
#include "store/InputSharedStorage.h"

#include <QDir>

namespace {

const QString credentialsLock = QStringLiteral("credentials.lock");

[[noreturn]] void storageUnavailable()
{
    throw InputFailure(QStringLiteral("INPUT_STORAGE_UNAVAILABLE"));
}

} // namespace

InputCredentialStore::InputCredentialStore(std::shared_ptr<Keychain> keychain, std::shared_ptr<Clock> clock,
                                           std::shared_ptr<InputProductAdapter> product)
    : m_keychain(std::move(keychain)), m_clock(std::move(clock)), m_product(std::move(product))
{
}

Keychain::Query InputCredentialStore::keychainQuery(const ApplicationInfo& info)
{
    Keychain::Query query{keychainService.toString(), keychainAccount.toString(), std::nullopt};
    const std::optional<QString> group = info.text(accessGroupKey);
    // A value such as "$(Prefix)group" leaves accessGroup empty, and the query then names only
    // service and account.
    if (group && !group->isEmpty() && !group->contains(QLatin1String("$("))) {
        query.accessGroup = *group;
    }
    return query;
}

InputCredentialStore::Read InputCredentialStore::read() const
{
    // A failed configuration check reads as "none", so loadOrThrow() does not throw for it. The
    // writes make the same check outside a try block and let the exception through.
    try {
        InputProduct::requireConfigured();
    } catch (...) {
        return {ReadStatus::none, std::nullopt};
    }
    if (m_product) {
        auto stored = m_product->storedCredentials();
        // Braced initialisers run left to right, so the status is settled before the value is
        // moved out.
        return {stored ? ReadStatus::found : ReadStatus::none, std::move(stored)};
    }
    const Keychain::ReadResult item = m_keychain->copyMatching(keychainQuery(ApplicationInfo::main()), true);
    if (item.status == Keychain::Status::unavailable) {
        return {ReadStatus::unavailable, std::nullopt};
    }
    // Must follow the check for `unavailable`: what remains here, such as itemNotFound, counts as
    // no session.
    if (item.status != Keychain::Status::success) {
        return {ReadStatus::none, std::nullopt};
    }
    try {
        return {ReadStatus::found, InputCoding::makeDecoder().decode<InputCredentials>(item.data)};
    } catch (const InputDecodingError&) {
        // An unreadable item stays until it is overwritten or cleared.
        return {ReadStatus::none, std::nullopt};
    }
}

std::optional<InputCredentials> InputCredentialStore::load() const
{
    return read().credentials;
}

std::optional<InputCredentials> InputCredentialStore::loadOrThrow() const
{
    Read stored = read();
    if (stored.status == ReadStatus::unavailable) {
        storageUnavailable();
    }
    // A member of a local object is not moved implicitly on return; without std::move the
    // credentials would be copied.
    return std::move(stored.credentials);
}

template <typename Body>
auto InputCredentialStore::underLock(Body&& body)
{
    // Both refusals come before the lock file is touched. The body's result is handed back, which
    // is how clearIfRejected() and withMatchingSession() get their bool.
    InputProduct::requireConfigured();
    if (m_product) {
        throw InputFailure(QStringLiteral("INPUT_PRODUCT_AUTH_OWNED"));
    }
    const QString root = InputSharedStorage::rootDirectory(m_product);
    return InputSharedStorage::withFileLock(QDir(root).filePath(credentialsLock), std::forward<Body>(body));
}

void InputCredentialStore::writeItem(const QByteArray& data)
{
    const Keychain::Query query = keychainQuery(ApplicationInfo::main());
    // Update comes first so that an existing item is replaced in place; only a first save needs
    // the add. Any other result than success ends as "INPUT_STORAGE_UNAVAILABLE".
    Keychain::Status status = m_keychain->update(query, data);
    if (status == Keychain::Status::itemNotFound) {
        status = m_keychain->add(query, data);
    }
    if (status != Keychain::Status::success) {
        storageUnavailable();
    }
}

// Called once the keychain change has succeeded. An exception leaving here would make a finished
// save or removal look failed, so all are swallowed.
void InputCredentialStore::removeUserDirectory(const QUuid& userId) const
{
    try {
        InputSharedStorage(userId, InputSharedStorage::rootDirectory(m_product), *m_clock).removeAll();
    } catch (...) {
        // The keychain change stands; a directory left behind is only space.
    }
}

void InputCredentialStore::save(const InputCredentials& credentials, std::optional<QUuid> expectedGeneration,
                                const std::function<void()>& followUp)
{
    underLock([&] {
        // Read through the status: a keyring that cannot be read is no "changed account".
        const std::optional<InputCredentials> previous = loadOrThrow();
        // With A expected, a stored B and an empty store both end here, before anything is
        // written. Without an expected generation any stored session is replaced.
        if (expectedGeneration && (!previous || previous->generation != *expectedGeneration)) {
            throw InputFailure(QStringLiteral("INPUT_ACCOUNT_CHANGED"));
        }
        // The write comes before the follow-up, so a failed write never triggers it. If the
        // follow-up throws, the new session stays stored and the earlier user's directory is kept.
        writeItem(InputCoding::makeEncoder().encode(credentials));
        if (followUp) {
            followUp();
        }
        // Users are compared, not generations: the same user signing in again keeps the directory.
        if (previous && previous->userId != credentials.userId) {
            removeUserDirectory(previous->userId);
        }
    });
}

void InputCredentialStore::saveIfAbsent(const std::function<std::optional<InputCredentials>()>& make)
{
    underLock([&] {
        const Keychain::Query query = keychainQuery(ApplicationInfo::main());
        // Only the status counts, so an item that is present but cannot be decoded is still not
        // replaced here.
        const Keychain::Status existing = m_keychain->copyMatching(query, false).status;
        if (existing == Keychain::Status::success) {
            return;
        }
        // Only itemNotFound proves absence; any other failure stops before make() is called.
        if (existing != Keychain::Status::itemNotFound) {
            storageUnavailable();
        }
        const std::optional<InputCredentials> made = make();
        if (!made) {
            return;
        }
        const Keychain::Status added = m_keychain->add(query, InputCoding::makeEncoder().encode(*made));
        // A duplicate means an item appeared after the lookup. That item stays, which is the
        // outcome wanted here.
        if (added != Keychain::Status::success && added != Keychain::Status::duplicateItem) {
            storageUnavailable();
        }
    });
}

void InputCredentialStore::clear()
{
    underLock([&] {
        // Read before the removal, because the user id is known only from the item. With load() an
        // unreadable session does not stop the removal, but then no directory is deleted.
        const std::optional<InputCredentials> stored = load();
        const Keychain::Status status = m_keychain->remove(keychainQuery(ApplicationInfo::main()));
        // A missing item counts as success, so clearing an empty store does not fail.
        if (status != Keychain::Status::success && status != Keychain::Status::itemNotFound) {
            storageUnavailable();
        }
        if (stored) {
            removeUserDirectory(stored->userId);
        }
    });
}

bool InputCredentialStore::clearIfRejected(const WrenikRefreshError& error,
                                           const std::function<std::optional<QString>()>& fallbackRefreshToken,
                                           const std::function<void()>& followUp)
{
    // Repeats the checks of underLock() so that they also apply to a non-terminal error, which
    // returns false below without taking the lock.
    InputProduct::requireConfigured();
    if (m_product) {
        throw InputFailure(QStringLiteral("INPUT_PRODUCT_AUTH_OWNED"));
    }
    if (!error.isTerminal()) {
        return false;
    }
    return underLock([&] {
        // A session that cannot be read cannot be shown to be the rejected one: keep it.
        const std::optional<InputCredentials> stored = loadOrThrow();
        if (stored) {
            // A session saved since the rejected request has another token or generation and is
            // kept.
            if (!error.identity.matches(stored->refreshToken, stored->generation)) {
                return false;
            }
        } else {
            // An error that names a generation cannot concern the fallback token, which is
            // compared without one.
            if (error.identity.generation) {
                return false;
            }
            const std::optional<QString> fallback = fallbackRefreshToken ? fallbackRefreshToken() : std::nullopt;
            if (!fallback || !error.identity.matches(*fallback, std::nullopt)) {
                return false;
            }
        }
        // Also reached with nothing readable stored, once the fallback token has matched. An item
        // that cannot be decoded is removed then too, and itemNotFound is accepted.
        const Keychain::Status status = m_keychain->remove(keychainQuery(ApplicationInfo::main()));
        if (status != Keychain::Status::success && status != Keychain::Status::itemNotFound) {
            storageUnavailable();
        }
        if (followUp) {
            followUp();
        }
        if (stored) {
            removeUserDirectory(stored->userId);
        }
        return true;
    });
}

bool InputCredentialStore::withMatchingSession(const InputCredentials& credentials, const std::function<void()>& action)
{
    return underLock([&] {
        const std::optional<InputCredentials> stored = load();
        // Both values must agree: a renewed refresh token under the same generation is no match.
        // An unavailable keyring also gives false, as load() returns nothing.
        if (!stored || stored->generation != credentials.generation ||
            stored->refreshToken != credentials.refreshToken) {
            return false;
        }
        // Runs with the lock still held, so no other write of this store can replace the session
        // before it returns.
        action();
        return true;
    });
}
