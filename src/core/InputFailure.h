#pragma once

#include <QString>

#include <exception>
#include <optional>

class InputJsonReader;
class InputJsonWriter;

// The one error value of the voice-input core, thrown as an exception. It carries a stable code
// ("INPUT_SIGN_IN_REQUIRED", ...), the service's own message, the HTTP status, the id of the request
// that failed and a finer reason. It has no equality: callers compare effective codes.
class InputFailure : public std::exception
{
public:
    InputFailure() = default;
    explicit InputFailure(QString code, std::optional<qint64> status = std::nullopt);

    std::optional<QString> errorCode;
    std::optional<QString> code;
    std::optional<QString> message;
    // Any integer the service sends; not only the statuses HTTP defines.
    std::optional<qint64> status;
    std::optional<QString> requestID;
    std::optional<QString> reason;

    // errorCode when present, otherwise code, otherwise none.
    std::optional<QString> effectiveCode() const;
    // True when the effective code is exactly `expected`.
    bool hasCode(QStringView expected) const;

    // Lenient reading: a "code" that is no text reads as absent, "request_id" is never read.
    static InputFailure decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

    // The short message the user reads, in the user's language: the registered product's own wording
    // when it has one, otherwise chosen by the effective code, or by the status when the code is
    // unknown. The service's own message is never shown.
    QString userMessage() const;

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};
