#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <exception>
#include <optional>
#include <string>

// The error of translation requests and sessions, thrown as an exception: the message shown to the
// user (already in the user's language) and the class of failure that telemetry reports.
class TranslationServiceError : public std::exception
{
public:
    enum class TelemetryKind
    {
        network,
        permission,
        validation,
        business,
        unknown,
        recoverable_runtime,
    };

    static constexpr std::array<TelemetryKind, 6> allTelemetryKinds{
        TelemetryKind::network,  TelemetryKind::permission, TelemetryKind::validation,
        TelemetryKind::business, TelemetryKind::unknown,    TelemetryKind::recoverable_runtime};

    TranslationServiceError(QString message, TelemetryKind telemetryKind);

    QString message;
    TelemetryKind telemetryKind;

    // The kind's name, equal to the case name ("network", "recoverable_runtime").
    static QString rawValue(TelemetryKind kind);
    // Exactly one of the kinds' names; anything else gives none.
    static std::optional<TelemetryKind> telemetryKindFromRawValue(QStringView raw);

    // The one error of a service that cannot be reached or answers with something unusable. Its
    // message is put into the language current at the first use and kept for the life of the process.
    static const TranslationServiceError& network();

    // The message, which is all a generic error presentation shows of this error.
    const char* what() const noexcept override;

    friend bool operator==(const TranslationServiceError& a, const TranslationServiceError& b)
    {
        return a.message == b.message && a.telemetryKind == b.telemetryKind;
    }

private:
    mutable std::string m_what;
};
