#pragma once

#include "core/InputCredentials.h"
#include "core/InputFailure.h"
#include "core/InputProduct.h"
#include "core/InputProductAdapter.h"

#include <QMutex>
#include <QStringList>

#include <memory>
#include <utility>

// The product registry is process-wide and can never be emptied in the program; tests that
// register a product empty it again so that the next test starts unregistered.
class InputProductTesting
{
public:
    static void reset() { InputProduct::resetForTesting(); }
};

// Empties the registry when it is made and again when it ends.
class ScopedProductRegistry
{
public:
    ScopedProductRegistry() { InputProductTesting::reset(); }
    ~ScopedProductRegistry() { InputProductTesting::reset(); }
    ScopedProductRegistry(const ScopedProductRegistry&) = delete;
    ScopedProductRegistry& operator=(const ScopedProductRegistry&) = delete;
};

// A product registration whose answers a test sets; it records the diagnostics it receives.
class FakeProductAdapter : public InputProductAdapter
{
public:
    explicit FakeProductAdapter(QString identifier = QStringLiteral("com.example.acme"),
                                QString name = QStringLiteral("Acme"))
        : identifier(std::move(identifier)), name(std::move(name))
    {
    }

    QString identifier;
    QString name;
    QString appGroup = QStringLiteral("group.com.example.acme");
    QString prefix = QStringLiteral("com.example.acme.input");
    QString platform = QStringLiteral("acme");
    bool skipsFollowUps = false;
    QString root;
    std::optional<QString> message;

    struct Diagnostic
    {
        QString message;
        QVariant detail;
    };

    QList<Diagnostic> diagnostics() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_diagnostics;
    }

    QString productIdentifier() const override { return identifier; }
    QString productName() const override { return name; }
    QString appGroupIdentifier() const override { return appGroup; }
    QString notificationPrefix() const override { return prefix; }
    QString platformIdentifier() const override { return platform; }
    bool skipsJobFollowUps() const override { return skipsFollowUps; }
    void recordDiagnostic(const QString& text, const QVariant& detail) override
    {
        const QMutexLocker locker(&m_mutex);
        m_diagnostics.append({text, detail});
    }
    QString storageRoot() override { return root; }
    QCoro::Task<QByteArray> performRequest(InputRequest) override
    {
        throw InputFailure(QStringLiteral("INPUT_REQUEST_FAILED"));
        co_return {};
    }
    std::optional<QString> failureMessage(const InputFailure&) const override { return message; }
    std::optional<InputCredentials> storedCredentials() override { return credentials; }
    QCoro::Task<InputCredentials> currentCredentials(std::optional<QString> rejectedAccessToken) override
    {
        rejectedTokens.append(rejectedAccessToken.value_or(QString()));
        if (!credentials) {
            throw InputFailure(QStringLiteral("INPUT_SIGN_IN_REQUIRED"), 401);
        }
        const InputCredentials& current = *credentials;
        co_return current;
    }

    // The product's session; none plays a product without a signed-in user.
    std::optional<InputCredentials> credentials;
    // The rejected token of every currentCredentials call ("" for none).
    QStringList rejectedTokens;

private:
    mutable QMutex m_mutex;
    QList<Diagnostic> m_diagnostics;
};
