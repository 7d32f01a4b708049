#include "core/InputJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace InputJsonText {

namespace {

void appendUnicodeEscape(QByteArray& out, char16_t unit)
{
    static constexpr char digits[] = "0123456789abcdef";
    const char escape[] = {'\\',
                           'u',
                           digits[(unit >> 12) & 0xF],
                           digits[(unit >> 8) & 0xF],
                           digits[(unit >> 4) & 0xF],
                           digits[unit & 0xF]};
    out.append(escape, sizeof escape);
}

} // namespace

// As Qt writes strings: quote and backslash escaped, the control characters by their short escape
// or \u00xx, other text as UTF-8, and a lone surrogate as its \u escape.
void appendString(QByteArray& out, QStringView text)
{
    out.append('"');
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    while (at < end) {
        const char16_t unit = *at++;
        if (unit < 0x80) {
            switch (unit) {
            case u'"':
                out.append("\\\"", 2);
                break;
            case u'\\':
                out.append("\\\\", 2);
                break;
            case u'\b':
                out.append("\\b", 2);
                break;
            case u'\f':
                out.append("\\f", 2);
                break;
            case u'\n':
                out.append("\\n", 2);
                break;
            case u'\r':
                out.append("\\r", 2);
                break;
            case u'\t':
                out.append("\\t", 2);
                break;
            default:
                if (unit < 0x20) {
                    appendUnicodeEscape(out, unit);
                } else {
                    out.append(static_cast<char>(unit));
                }
            }
        } else if (unit < 0x800) {
            out.append(static_cast<char>(0xC0 | (unit >> 6)));
            out.append(static_cast<char>(0x80 | (unit & 0x3F)));
        } else if (QChar::isHighSurrogate(unit) && at < end && QChar::isLowSurrogate(*at)) {
            const char32_t code = QChar::surrogateToUcs4(unit, *at++);
            out.append(static_cast<char>(0xF0 | (code >> 18)));
            out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (QChar::isSurrogate(unit)) {
            appendUnicodeEscape(out, unit);
        } else {
            out.append(static_cast<char>(0xE0 | (unit >> 12)));
            out.append(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    out.append('"');
}

void appendNumber(QByteArray& out, double value)
{
    // What Qt's writer does with a double: a whole number that a double holds exactly (up to 2^53)
    // in integer form, any other in the shortest text that reads back exactly.
    constexpr double exactLimit = 9007199254740992.0;
    if (std::trunc(value) == value && std::fabs(value) <= exactLimit) {
        out.append(QByteArray::number(static_cast<qint64>(value)));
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

void InputJsonWriter::appendObject(QByteArray& out)
{
    // Keys in ascending order; of two members with one key the later one counts, as in QJsonObject.
    std::stable_sort(m_members.begin(), m_members.end(),
                     [](const Member& a, const Member& b) { return QStringView(a.key) < QStringView(b.key); });
    out.append('{');
    bool first = true;
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        const Member& member = m_members[i];
        if (i + 1 < m_members.size() && m_members[i + 1].key == member.key) {
            continue;
        }
        if (!first) {
            out.append(',');
        }
        first = false;
        InputJsonText::appendString(out, member.key);
        out.append(':');
        out.append(m_text.constData() + member.begin, member.end - member.begin);
    }
    out.append('}');
}
