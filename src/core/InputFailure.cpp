#include "core/InputFailure.h"

#include "core/InputJsonReader.h"

InputFailure::InputFailure(QString failureCode, std::optional<int> failureStatus)
    : code(std::move(failureCode)), status(failureStatus)
{
}

std::optional<QString> InputFailure::effectiveCode() const
{
    return errorCode ? errorCode : code;
}

bool InputFailure::hasCode(QStringView expected) const
{
    const auto effective = effectiveCode();
    return effective && *effective == expected;
}

InputFailure InputFailure::decode(const InputJsonReader& reader)
{
    InputFailure failure;
    failure.errorCode = reader.optional<QString>(u"errorCode");
    const QJsonValue codeValue = reader.value(u"code");
    if (codeValue.isString()) {
        failure.code = codeValue.toString();
    }
    failure.message = reader.optional<QString>(u"message");
    failure.status = reader.optional<int>(u"status");
    failure.reason = reader.optional<QString>(u"reason");
    return failure;
}

void InputFailure::encode(InputJsonWriter& writer) const
{
    writer.set(u"errorCode", errorCode);
    writer.set(u"code", code);
    writer.set(u"message", message);
    writer.set(u"status", status);
    writer.set(u"requestID", requestID);
    writer.set(u"reason", reason);
}

const char* InputFailure::what() const noexcept
{
    try {
        QString text = effectiveCode().value_or(QStringLiteral("INPUT_FAILURE"));
        if (status) {
            text += QStringLiteral(" (status %1)").arg(*status);
        }
        m_what = text.toStdString();
        return m_what.c_str();
    } catch (...) {
        return "InputFailure";
    }
}
