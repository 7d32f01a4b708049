/*
 * Pairs a message for the user with a telemetry kind, and converts kinds to and from their
 * reported names. The switch in rawValue() is the one table of names. The reverse lookup runs each
 * listed kind through that switch, so the two directions cannot drift apart.
 */
#include "core/TranslationServiceError.h"

#include "core/TranslationTexts.h"

TranslationServiceError::TranslationServiceError(QString message, TelemetryKind telemetryKind)
    : message(std::move(message)), telemetryKind(telemetryKind)
{
}

QString TranslationServiceError::rawValue(TelemetryKind kind)
{
    switch (kind) {
    case TelemetryKind::network:
        return QStringLiteral("network");
    case TelemetryKind::permission:
        return QStringLiteral("permission");
    case TelemetryKind::validation:
        return QStringLiteral("validation");
    case TelemetryKind::business:
        return QStringLiteral("business");
    case TelemetryKind::unknown:
        return QStringLiteral("unknown");
    case TelemetryKind::recoverable_runtime:
        return QStringLiteral("recoverable_runtime");
    }
    // A new kind needs its case above, since reaching this point is undefined behaviour, and an
    // entry in allTelemetryKinds, without which its name could not be read back.
    Q_UNREACHABLE();
    return {};
}

std::optional<TranslationServiceError::TelemetryKind>
TranslationServiceError::telemetryKindFromRawValue(QStringView raw)
{
    for (TelemetryKind kind : allTelemetryKinds) {
        if (raw == rawValue(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

const TranslationServiceError& TranslationServiceError::network()
{
    static const TranslationServiceError error(
        TranslationTexts::localized(
            QT_TRANSLATE_NOOP("Translation", "Unable to connect. Check your connection and try again.")),
        TelemetryKind::network);
    return error;
}

const char* TranslationServiceError::what() const noexcept
{
    // The conversion to UTF-8 can fail to allocate, and an exception leaving a noexcept function
    // would end the process. The returned pointer refers to m_what, so it lasts no longer than
    // this object and may be invalidated by the next call.
    try {
        m_what = message.toStdString();
        return m_what.c_str();
    } catch (...) {
        return "translation service error";
    }
}
