#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class ApplicationInfo;
class InputProductAdapter;

// The one product registration of the process. A product that embeds the core installs it once;
// from then on it is never removed or replaced. Everything that depends on the product reads it here
// when it needs it and falls back to the built-in defaults while nothing is registered (this
// application registers nothing).
class InputProduct
{
public:
    InputProduct() = delete;

    static constexpr QStringView defaultProductName = u"Quibrel";
    static constexpr QStringView defaultAppGroupIdentifier = u"group.com.duskmarrowfield.wrenik";
    static constexpr QStringView defaultNotificationPrefix = u"app.quibrel.input";
    static constexpr QStringView defaultPlatformIdentifier = u"wrenik";

    // Installs the registration. Registering the same product (equal identifiers) again changes
    // nothing; registering a different one ends the process, since two products cannot share it.
    static void registerProduct(std::shared_ptr<InputProductAdapter> adapter);
    // The installed registration, or null.
    static std::shared_ptr<InputProductAdapter> current();

    // Throws InputFailure "INPUT_PRODUCT_NOT_CONFIGURED" when the application info demands a
    // registration ("InputProductRequiresConfiguration" is true) and none is installed.
    static void requireConfigured();
    static void requireConfigured(const ApplicationInfo& info);

    static QString productName();
    static QString appGroupIdentifier();
    static QString notificationPrefix();
    static QString platformIdentifier();
    static bool skipsJobFollowUps();
    // `text` with every "Quibrel" (exact case) replaced by the registered product's name; unchanged
    // when nothing is registered.
    static QString applyProductName(QString text);

private:
    friend class InputProductTesting;
    static void resetForTesting();
};

// Hands the core's diagnostic messages to the registered product; nothing happens without one.
class InputDiagnostics
{
public:
    InputDiagnostics() = delete;

    // `message` is a constant text of the caller; `detail` is passed on unchanged.
    static void record(const char* message, const QVariant& detail = {});
};
