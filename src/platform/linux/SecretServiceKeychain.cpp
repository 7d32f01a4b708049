#include "platform/linux/SecretServiceKeychain.h"

#include <QLoggingCategory>

#include <utility>

// C libraries last: GLib's macros break Qt's headers.
#include "platform/linux/SecretLibrary.h"

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "com.duskmarrowfield.wrenikmacos.keychain")

const SecretSchema* schema()
{
    static const SecretSchema instance = {"com.duskmarrowfield.wrenikmacos.Credentials",
                                          SECRET_SCHEMA_NONE,
                                          {
                                              {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                              {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                              {"access-group", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                              {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          },
                                          0,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};
    return &instance;
}

// The attribute table of a query; the strings live as long as the query's byte arrays.
struct Attributes
{
    QByteArray service;
    QByteArray account;
    QByteArray group;
    GHashTable* table = nullptr;

    explicit Attributes(const Keychain::Query& query)
        : service(query.service.toUtf8()), account(query.account.toUtf8()),
          group(query.accessGroup ? query.accessGroup->toUtf8() : QByteArray())
    {
        table = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(table, const_cast<char*>("service"), service.data());
        g_hash_table_insert(table, const_cast<char*>("account"), account.data());
        if (query.accessGroup) {
            g_hash_table_insert(table, const_cast<char*>("access-group"), group.data());
        }
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

// Logs the failure's domain and code only: messages of the secret service may quote attributes.
Keychain::Status failed(GError* error, const char* operation)
{
    qCWarning(lcKeychain) << operation << "failed: domain" << g_quark_to_string(error->domain) << "code" << error->code;
    g_error_free(error);
    return Keychain::Status::unavailable;
}

// libsecret's lookup answers "nothing" without an error also when the item exists but stays locked
// (an unlock prompt that was dismissed or could not be shown). A search that neither unlocks nor
// reads secrets tells the two apart: a locked item is unavailable, never missing.
Keychain::Status absentOrLocked(const SecretLibrary::Functions& secret, GHashTable* attributes)
{
    GError* error = nullptr;
    GList* items = secret.secret_password_searchv_sync(schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
    if (error) {
        return failed(error, "search");
    }
    const bool exists = items != nullptr;
    g_list_free_full(items, secret.g_object_unref);
    return exists ? Keychain::Status::unavailable : Keychain::Status::itemNotFound;
}

// libsecret, opened with the first call; none when it cannot be (SecretLibrary has logged why), which
// the keychain answers as a keyring it cannot reach.
const SecretLibrary::Functions* secretLibrary(const std::string& library)
{
    try {
        return &SecretLibrary::functions(library);
    } catch (const SecretLibrary::Unavailable&) {
        return nullptr;
    }
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain() : SecretServiceKeychain(SecretLibrary::soname) {}

SecretServiceKeychain::SecretServiceKeychain(std::string library) : m_library(std::move(library)) {}

Keychain::ReadResult SecretServiceKeychain::copyMatching(const Query& query, bool returnData)
{
    const SecretLibrary::Functions* secret = secretLibrary(m_library);
    if (!secret) {
        return {Status::unavailable, {}};
    }
    Attributes attributes(query);
    GError* error = nullptr;
    SecretValue* value = secret->secret_password_lookupv_binary_sync(schema(), attributes.table, nullptr, &error);
    if (error) {
        return {failed(error, "lookup"), {}};
    }
    if (!value) {
        return {absentOrLocked(*secret, attributes.table), {}};
    }
    ReadResult result{Status::success, {}};
    if (returnData) {
        gsize length = 0;
        const gchar* bytes = secret->secret_value_get(value, &length);
        result.data = QByteArray(bytes, static_cast<qsizetype>(length));
    }
    secret->secret_value_unref(value);
    return result;
}

Keychain::Status SecretServiceKeychain::store(const Query& query, const QByteArray& data)
{
    const SecretLibrary::Functions* secret = secretLibrary(m_library);
    if (!secret) {
        return Status::unavailable;
    }
    Attributes attributes(query);
    SecretValue* value = secret->secret_value_new(data.constData(), data.size(), "application/octet-stream");
    GError* error = nullptr;
    // Storing replaces an item with the same attributes, so an item is never duplicated.
    const gboolean stored = secret->secret_password_storev_binary_sync(
        schema(), attributes.table, SECRET_COLLECTION_DEFAULT, "Quibrel sign-in", value, nullptr, &error);
    secret->secret_value_unref(value);
    if (error) {
        return failed(error, "store");
    }
    return stored ? Status::success : Status::unavailable;
}

Keychain::Status SecretServiceKeychain::add(const Query& query, const QByteArray& data)
{
    const ReadResult existing = copyMatching(query, false);
    if (existing.status == Status::success) {
        return Status::duplicateItem;
    }
    if (existing.status != Status::itemNotFound) {
        return existing.status;
    }
    return store(query, data);
}

Keychain::Status SecretServiceKeychain::update(const Query& query, const QByteArray& data)
{
    const ReadResult existing = copyMatching(query, false);
    if (existing.status != Status::success) {
        return existing.status;
    }
    return store(query, data);
}

Keychain::Status SecretServiceKeychain::remove(const Query& query)
{
    const SecretLibrary::Functions* secret = secretLibrary(m_library);
    if (!secret) {
        return Status::unavailable;
    }
    Attributes attributes(query);
    GError* error = nullptr;
    const gboolean removed = secret->secret_password_clearv_sync(schema(), attributes.table, nullptr, &error);
    if (error) {
        return failed(error, "clear");
    }
    return removed ? Status::success : Status::itemNotFound;
}
