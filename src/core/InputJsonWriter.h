#pragma once

#include "core/InputCoding.h"
#include "core/InputJsonCoding.h"

#include <QByteArray>
#include <QJsonObject>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <type_traits>

class InputJsonWriter;

// Compact JSON text written straight from the values, byte for byte what Qt's writer gives for the
// same values coded as QJsonValue (InputEncoder::serialize), without building those values first:
// the writer's half of a local edit of the offline cache is most of its cost otherwise.
namespace InputJsonText {

void appendString(QByteArray& out, QStringView text);
void appendInteger(QByteArray& out, qint64 value);
// A double in the shortest form that reads back exactly.
void appendNumber(QByteArray& out, double value);
// A UUID's text and bytes' Base64 text, in quotes, as their coding writes them.
void appendUuid(QByteArray& out, const QUuid& value);
void appendBase64(QByteArray& out, const QByteArray& value);
// Any value through Qt's writer: the way for types that code themselves only as QJsonValue.
void appendValue(QByteArray& out, const QJsonValue& value);

template <typename T>
concept Record = requires(const T& value, InputJsonWriter& writer)
{
    value.encode(writer);
};

template <typename T>
struct IsList : std::false_type
{
};
template <typename T>
struct IsList<QList<T>> : std::true_type
{
};

template <typename T>
void append(QByteArray& out, const T& value);

} // namespace InputJsonText

// The keyed container a record writes itself into. Field coding names become snake_case keys;
// an absent optional is left out, never written as null. QJsonObject keeps keys sorted; the text
// form writes each value where it ends up and puts the members in key order when it is done.
class InputJsonWriter
{
public:
    // Builds a QJsonObject.
    InputJsonWriter() = default;
    // Writes compact JSON text at the end of `out`, which must outlive the writer; finish() closes it.
    explicit InputJsonWriter(QByteArray& out) : m_out(&out), m_start(out.size()) {}

    // The coding name must outlive the writer (records pass literals).
    template <typename T>
    void set(QStringView codingName, const T& value)
    {
        // Most coding names hold no upper-case letter and are their own snake_case key.
        const bool plain = std::none_of(codingName.begin(), codingName.end(), [](QChar c) { return c.isUpper(); });
        if (m_out) {
            const qsizetype begin = m_out->size();
            InputJsonText::append(*m_out, value);
            Member member{codingName.utf16(), codingName.size(), -1, begin - m_start, m_out->size() - m_start};
            if (!plain) {
                const qsizetype at = m_keys.size();
                m_keys.resize(at + codingName.size() * 2);
                member.pooled = at;
                member.keySize = InputCoding::snakeCase(codingName, m_keys.data() + at);
                m_keys.resize(at + member.keySize);
            }
            m_members.append(member);
        } else if (plain) {
            m_object.insert(codingName, InputJsonCoding<T>::encode(value));
        } else {
            m_object.insert(InputCoding::snakeCase(codingName), InputJsonCoding<T>::encode(value));
        }
    }

    template <typename T>
    void set(QStringView codingName, const std::optional<T>& value)
    {
        if (value) {
            set(codingName, *value);
        }
    }

    void set(QStringView codingName, const char* value) = delete;

    const QJsonObject& object() const { return m_object; }
    // Text form: replaces the values written since the writer was made with the object, keys sorted.
    void finish();

private:
    struct Member
    {
        // The key: the caller's coding name, or where its conversion starts in m_keys (or -1).
        const char16_t* name;
        qsizetype keySize;
        qsizetype pooled;
        // The value's bytes, counted from where the object starts.
        qsizetype begin;
        qsizetype end;
    };
    QStringView keyOf(const Member& member) const
    {
        return QStringView(member.pooled < 0 ? member.name : m_keys.constData() + member.pooled, member.keySize);
    }

    QJsonObject m_object;
    // Text form: the text written to, and where this object starts in it.
    QByteArray* m_out = nullptr;
    qsizetype m_start = 0;
    QVarLengthArray<Member, 16> m_members;
    // The converted keys one after the other.
    QVarLengthArray<char16_t, 256> m_keys;
};

template <typename T>
void InputJsonText::append(QByteArray& out, const T& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        appendString(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out.append(value ? "true" : "false");
    } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, int>) {
        appendInteger(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        appendNumber(out, InputJsonCoding<double>::encode(value).toDouble()); // refuses what JSON cannot hold
    } else if constexpr (std::is_same_v<T, QUuid>) {
        appendUuid(out, value);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        appendBase64(out, value);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        // As InputJsonCoding<QDateTime> codes it: whole seconds as an integer, others as a double.
        const qint64 ms = value.toMSecsSinceEpoch();
        if (ms % 1000 == 0) {
            appendInteger(out, ms / 1000);
        } else {
            appendNumber(out, static_cast<double>(ms) / 1000.0);
        }
    } else if constexpr (IsList<T>::value) {
        out.append('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out.append(',');
            }
            first = false;
            append(out, element);
        }
        out.append(']');
    } else if constexpr (Record<T>) {
        InputJsonWriter writer(out);
        value.encode(writer);
        writer.finish();
    } else {
        appendValue(out, InputJsonCoding<T>::encode(value));
    }
}
