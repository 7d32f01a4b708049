#include "core/InputJsonReader.h"

#include "core/InputCoding.h"

#include <QJsonDocument>

InputJsonReader::InputJsonReader(const QJsonObject& object, QString path) : m_path(std::move(path))
{
    m_values.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QString key = it.key();
        // A key without "_" is its own camel case: keep the text rather than copy it.
        m_values.append({key.contains(u'_') ? InputCoding::camelCase(key) : std::move(key), it.value()});
    }
}

InputJsonReader InputJsonReader::fromValue(const QJsonValue& json, const QString& path)
{
    if (!json.isObject()) {
        InputJsonDetail::typeMismatch(path, "an object", json);
    }
    return InputJsonReader(json.toObject(), path);
}

const QJsonValue* InputJsonReader::find(QStringView codingName) const
{
    for (auto it = m_values.crbegin(); it != m_values.crend(); ++it) {
        if (it->first == codingName) {
            return &it->second;
        }
    }
    return nullptr;
}

bool InputJsonReader::contains(QStringView codingName) const
{
    return find(codingName) != nullptr;
}

QJsonValue InputJsonReader::value(QStringView codingName) const
{
    const QJsonValue* found = find(codingName);
    return found ? *found : QJsonValue(QJsonValue::Undefined);
}

QString InputJsonReader::pathOf(QStringView codingName) const
{
    const QString key = InputCoding::snakeCase(codingName);
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}
