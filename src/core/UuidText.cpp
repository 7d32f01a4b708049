#include "core/UuidText.h"

#include <QRegularExpression>

std::optional<QUuid> UuidText::parse(QStringView text)
{
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!canonical.match(text).hasMatch()) {
        return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString UuidText::format(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}
