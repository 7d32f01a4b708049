#pragma once

#include "core/InputDecodingError.h"
#include "core/InputJsonCoding.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// The raw texts of an enumeration, in declaration order. Reading accepts exactly these texts.
template <typename E, std::size_t N>
struct RawValueTable
{
    std::array<std::pair<E, QStringView>, N> entries;

    QString rawValue(E value) const
    {
        for (const auto& [candidate, raw] : entries) {
            if (candidate == value) {
                return raw.toString();
            }
        }
        return QString();
    }

    std::optional<E> fromRawValue(QStringView raw) const
    {
        for (const auto& [candidate, text] : entries) {
            if (text == raw) {
                return candidate;
            }
        }
        return std::nullopt;
    }
};

// JSON coding of an enumeration stored as its raw text; any other text does not decode.
template <typename E, const auto& table>
struct RawValueJsonCoding
{
    static QJsonValue encode(E value) { return table.rawValue(value); }
    static E decode(const JsonValue& json, const QString& path)
    {
        const QString raw = InputJsonCoding<QString>::decode(json, path);
        if (const std::optional<E> value = table.fromRawValue(raw)) {
            return *value;
        }
        throw InputDecodingError(path, QStringLiteral("unknown value \"%1\"").arg(raw.left(64)));
    }
};
