#include "core/InputJsonReader.h"

#include "core/InputCoding.h"

#include <QJsonDocument>

InputJsonReader::InputJsonReader(const QJsonObject& object, QString path) : m_path(std::move(path))
{
    m_values.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        m_values.insert(InputCoding::camelCase(it.key()), it.value());
    }
}

InputJsonReader InputJsonReader::fromValue(const QJsonValue& json, const QString& path)
{
    if (!json.isObject()) {
        InputJsonDetail::typeMismatch(path, "an object", json);
    }
    return InputJsonReader(json.toObject(), path);
}

bool InputJsonReader::contains(QStringView codingName) const
{
    return m_values.contains(codingName.toString());
}

QJsonValue InputJsonReader::value(QStringView codingName) const
{
    return m_values.value(codingName.toString(), QJsonValue(QJsonValue::Undefined));
}

QString InputJsonReader::pathOf(QStringView codingName) const
{
    const QString key = InputCoding::snakeCase(codingName);
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}
