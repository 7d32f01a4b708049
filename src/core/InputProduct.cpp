/*
 * Holds the process-wide product registration behind a mutex and answers questions about the
 * product from it. Readers take their own reference through current() and call the adapter after
 * the lock is released, so a slow adapter does not hold up other threads there. Without a
 * registration the getters return the built-in defaults, and diagnostics are dropped.
 */
#include "core/InputProduct.h"

#include "core/ApplicationInfo.h"
#include "core/InputFailure.h"
#include "core/InputProductAdapter.h"

#include <QMutex>

namespace {

struct Registry
{
    // Guards `adapter` only, held just long enough to copy or store the reference.
    QMutex lock;
    std::shared_ptr<InputProductAdapter> adapter;
};

// Built on first use, so registering also works while other static objects are still being
// initialised.
Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void InputProduct::registerProduct(std::shared_ptr<InputProductAdapter> adapter)
{
    if (!adapter) {
        return;
    }
    auto& state = registry();
    const QMutexLocker locker(&state.lock);
    if (!state.adapter) {
        state.adapter = std::move(adapter);
        return;
    }
    // Both identifiers are read under the lock. QMutex is not recursive by default, so a
    // productIdentifier() that called back into InputProduct would deadlock. When they match, the
    // first adapter stays and the new one is let go.
    const QString installed = state.adapter->productIdentifier();
    const QString requested = adapter->productIdentifier();
    if (installed != requested) {
        qFatal("Product \"%s\" cannot register: product \"%s\" is already registered in this process",
               qUtf8Printable(requested), qUtf8Printable(installed));
    }
}

std::shared_ptr<InputProductAdapter> InputProduct::current()
{
    auto& state = registry();
    const QMutexLocker locker(&state.lock);
    return state.adapter;
}

void InputProduct::requireConfigured()
{
    requireConfigured(ApplicationInfo::main());
}

void InputProduct::requireConfigured(const ApplicationInfo& info)
{
    if (info.boolean(ApplicationInfo::requiresConfigurationKey) != true) {
        return;
    }
    if (!current()) {
        throw InputFailure(QStringLiteral("INPUT_PRODUCT_NOT_CONFIGURED"));
    }
}

QString InputProduct::productName()
{
    // One local reference serves both the check and the call, so the adapter stays alive until the
    // name is returned.
    const auto adapter = current();
    return adapter ? adapter->productName() : defaultProductName.toString();
}

QString InputProduct::appGroupIdentifier()
{
    const auto adapter = current();
    return adapter ? adapter->appGroupIdentifier() : defaultAppGroupIdentifier.toString();
}

QString InputProduct::notificationPrefix()
{
    const auto adapter = current();
    return adapter ? adapter->notificationPrefix() : defaultNotificationPrefix.toString();
}

QString InputProduct::platformIdentifier()
{
    const auto adapter = current();
    return adapter ? adapter->platformIdentifier() : defaultPlatformIdentifier.toString();
}

bool InputProduct::skipsJobFollowUps()
{
    const auto adapter = current();
    return adapter && adapter->skipsJobFollowUps();
}

QString InputProduct::applyProductName(QString text)
{
    const auto adapter = current();
    if (!adapter) {
        return text;
    }
    // Apply this once per text: with a product named "Quibrel Pro", "Open Quibrel" becomes "Open
    // Quibrel Pro", and a second pass would give "Open Quibrel Pro Pro".
    return text.replace(defaultProductName.toString(), adapter->productName(), Qt::CaseSensitive);
}

void InputProduct::resetForTesting()
{
    auto& state = registry();
    const QMutexLocker locker(&state.lock);
    // Drops only the registry's reference; callers still holding one from current() keep a live
    // adapter.
    state.adapter.reset();
}

void InputDiagnostics::record(const char* message, const QVariant& detail)
{
    if (const auto adapter = InputProduct::current()) {
        adapter->recordDiagnostic(QString::fromUtf8(message), detail);
    }
}
