#include "core/InputJsonWriter.h"

#include "core/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <iterator>

namespace InputJsonText {

// As Qt writes strings: quote and backslash escaped, the control characters by their short escape
// or \u00xx, other text as UTF-8, and a lone surrogate as its \u escape. The bytes are written in
// place: room for three bytes a character (UTF-8 needs no more) is made first, and an escape that
// needs more makes its own.
void appendString(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 2 + text.size() * 3);
    char* at = out.data() + start;
    const auto room = [&](qsizetype bytes, qsizetype unitsLeft) {
        const qsizetype written = at - out.data();
        if (out.size() - written < bytes + unitsLeft * 3 + 1) {
            out.resize(written + bytes + unitsLeft * 3 + 1);
            at = out.data() + written;
        }
    };
    const auto unicodeEscape = [&](char16_t unit) {
        static constexpr char digits[] = "0123456789abcdef";
        *at++ = '\\';
        *at++ = 'u';
        *at++ = digits[(unit >> 12) & 0xF];
        *at++ = digits[(unit >> 8) & 0xF];
        *at++ = digits[(unit >> 4) & 0xF];
        *at++ = digits[unit & 0xF];
    };
    *at++ = '"';
    const char16_t* from = text.utf16();
    const char16_t* const end = from + text.size();
    while (from < end) {
        const char16_t unit = *from++;
        if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
            *at++ = static_cast<char>(unit);
        } else if (unit < 0x80) {
            char escaped = 0;
            switch (unit) {
            case u'"':
                escaped = '"';
                break;
            case u'\\':
                escaped = '\\';
                break;
            case u'\b':
                escaped = 'b';
                break;
            case u'\f':
                escaped = 'f';
                break;
            case u'\n':
                escaped = 'n';
                break;
            case u'\r':
                escaped = 'r';
                break;
            case u'\t':
                escaped = 't';
                break;
            default:
                break;
            }
            if (escaped) {
                *at++ = '\\';
                *at++ = escaped;
            } else {
                room(6, end - from);
                unicodeEscape(unit);
            }
        } else if (unit < 0x800) {
            *at++ = static_cast<char>(0xC0 | (unit >> 6));
            *at++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && from < end && QChar::isLowSurrogate(*from)) {
            // Two units, four bytes: within the room of the two.
            const char32_t code = QChar::surrogateToUcs4(unit, *from++);
            *at++ = static_cast<char>(0xF0 | (code >> 18));
            *at++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (code & 0x3F));
        } else if (QChar::isSurrogate(unit)) {
            room(6, end - from);
            unicodeEscape(unit);
        } else {
            *at++ = static_cast<char>(0xE0 | (unit >> 12));
            *at++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    *at++ = '"';
    out.resize(at - out.data());
}

void appendInteger(QByteArray& out, qint64 value)
{
    char digits[24];
    const std::to_chars_result result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, result.ptr - digits);
}

void appendUuid(QByteArray& out, const QUuid& value)
{
    const qsizetype start = out.size();
    out.resize(start + 38);
    char* at = out.data() + start;
    at[0] = '"';
    UuidText::write(value, at + 1);
    at[37] = '"';
}

void appendBase64(QByteArray& out, const QByteArray& value)
{
    // The Base64 alphabet needs no escape.
    out.append('"');
    out.append(value.toBase64());
    out.append('"');
}

void appendNumber(QByteArray& out, double value)
{
    // What Qt's writer does with a double: a whole number that a double holds exactly (up to 2^53)
    // in integer form, any other in the shortest text that reads back exactly.
    constexpr double exactLimit = 9007199254740992.0;
    if (std::trunc(value) == value && std::fabs(value) <= exactLimit) {
        appendInteger(out, static_cast<qint64>(value));
    } else {
        out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }
}

void appendValue(QByteArray& out, const QJsonValue& value)
{
    if (value.isObject()) {
        out.append(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    } else if (value.isArray()) {
        out.append(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    } else {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        out.append(wrapped.constData() + 1, wrapped.size() - 2);
    }
}

} // namespace InputJsonText

void InputJsonWriter::finish()
{
    // The values were written one after the other where the object starts; they are set aside and
    // written back in key order, with their keys. One buffer per thread holds them meanwhile: an
    // object's values are all written before it finishes, so no two finish at once, and the large
    // ones (the whole cache) reuse it rather than take and free as much memory on every write.
    thread_local QByteArray values;
    constexpr qsizetype keptCapacity = 4 * 1024 * 1024;
    QByteArray& out = *m_out;
    values.resize(0);
    values.append(out.constData() + m_start, out.size() - m_start);
    out.resize(m_start);
    // Keys in ascending order; of two members with one key the later one counts, as in QJsonObject.
    // A record has a handful of members: an insertion sort, which keeps equal keys in their order.
    for (qsizetype i = 1; i < m_members.size(); ++i) {
        const Member member = m_members[i];
        qsizetype j = i;
        for (; j > 0 && keyOf(member) < keyOf(m_members[j - 1]); --j) {
            m_members[j] = m_members[j - 1];
        }
        m_members[j] = member;
    }
    out.append('{');
    bool first = true;
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        const Member& member = m_members[i];
        if (i + 1 < m_members.size() && keyOf(m_members[i + 1]) == keyOf(member)) {
            continue;
        }
        if (!first) {
            out.append(',');
        }
        first = false;
        InputJsonText::appendString(out, keyOf(member));
        out.append(':');
        out.append(values.constData() + member.begin, member.end - member.begin);
    }
    out.append('}');
    if (values.capacity() > keptCapacity) {
        values = QByteArray();
    }
}
