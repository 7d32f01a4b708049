#pragma once

#include "core/InputCredentials.h"
#include "platform/Keychain.h"

#include <functional>
#include <memory>
#include <optional>

class ApplicationInfo;
class Clock;
class InputProductAdapter;
class WrenikRefreshError;

// Keeps the one signed-in session of the machine as a keychain item shared by every client of the
// service. Every write runs under "credentials.lock" in the store root, so two processes never
// interleave a read-check-write; clearing a session, or replacing it by another user's, also deletes
// the earlier user's directory of the shared store. When the store is given a product, the product
// owns the session: reads ask it and writes are refused with "INPUT_PRODUCT_AUTH_OWNED".
//
// Every call blocks (keyring, lock file): run it off the UI thread. Tokens never reach a log, a
// file other than the keyring, or an error.
class InputCredentialStore
{
public:
    static constexpr QStringView keychainService = u"com.duskmarrowfield.wrenikmacos.input.v1";
    static constexpr QStringView keychainAccount = u"credentials";
    static constexpr QStringView accessGroupKey = u"WrenikSharedKeychainGroup";

    // How a read of the stored session ended. A keyring that is locked, missing or unreachable is
    // `unavailable`, never `none`: nobody may take it for a signed-out user and delete anything.
    enum class ReadStatus
    {
        found,
        none,
        unavailable,
    };
    struct Read
    {
        ReadStatus status = ReadStatus::none;
        std::optional<InputCredentials> credentials;
    };

    // `product`, when given, owns the session (see above); this application passes none.
    InputCredentialStore(std::shared_ptr<Keychain> keychain, std::shared_ptr<Clock> clock,
                         std::shared_ptr<InputProductAdapter> product = nullptr);

    // The identifying attributes of the item: service, account and the configured access group (a
    // non-empty text without an unexpanded "$(" build variable, used verbatim).
    static Keychain::Query keychainQuery(const ApplicationInfo& info);

    // The stored session, or none on any problem (nothing stored, unreadable, keyring unavailable).
    std::optional<InputCredentials> load() const;
    // The stored session with the reason when there is none.
    Read read() const;
    // The stored session; none when nothing (readable) is stored. Throws InputFailure
    // "INPUT_STORAGE_UNAVAILABLE" when the keyring cannot be read.
    std::optional<InputCredentials> loadOrThrow() const;

    // Stores `credentials`, replacing any stored session. With an expected generation it stores only
    // while the stored session is still that one ("INPUT_ACCOUNT_CHANGED" otherwise). The follow-up
    // runs under the lock after a successful write and must not write this store.
    void save(const InputCredentials& credentials, std::optional<QUuid> expectedGeneration = std::nullopt,
              const std::function<void()>& followUp = {});
    // Stores what `make` yields, only when no session is stored.
    void saveIfAbsent(const std::function<std::optional<InputCredentials>()>& make);
    // Deletes the stored session and its user's shared directory.
    void clear();
    // Deletes the stored session when `error` is terminal and names that very session (its refresh
    // token and generation; without a stored session, the fallback token). True when it was deleted.
    bool clearIfRejected(const WrenikRefreshError& error,
                         const std::function<std::optional<QString>()>& fallbackRefreshToken = {},
                         const std::function<void()>& followUp = {});
    // Runs `action` under the lock when the stored session is still `credentials`.
    bool withMatchingSession(const InputCredentials& credentials, const std::function<void()>& action);

private:
    // The common start of every write: product checks, then the body under "credentials.lock".
    template <typename Body>
    auto underLock(Body&& body);
    void writeItem(const QByteArray& data);
    void removeUserDirectory(const QUuid& userId) const;

    std::shared_ptr<Keychain> m_keychain;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<InputProductAdapter> m_product;
};
