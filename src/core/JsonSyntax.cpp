#include "core/JsonSyntax.h"

#include <QVarLengthArray>

namespace JsonSyntax {

namespace {

class Checker
{
public:
    explicit Checker(QByteArrayView text)
        : m_begin(reinterpret_cast<const unsigned char*>(text.data())), m_at(m_begin), m_end(m_begin + text.size())
    {
    }

    std::optional<Fault> run();

private:
    // Every step returns false after recording the fault.
    bool fail(const char* reason)
    {
        if (!m_fault) {
            m_fault = Fault{m_at - m_begin, reason};
        }
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    bool literal(const char* word);
    bool number();
    bool string();
    bool escape();
    bool multiByte();
    // A value that is no container; containers are handled by run() without recursion.
    bool scalar();
    // A member's key and its colon.
    bool key();

    const unsigned char* m_begin;
    const unsigned char* m_at;
    const unsigned char* m_end;
    std::optional<Fault> m_fault;
};

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool Checker::literal(const char* word)
{
    for (const char* c = word; *c; ++c, ++m_at) {
        if (m_at == m_end || *m_at != static_cast<unsigned char>(*c)) {
            return fail("unknown word");
        }
    }
    return true;
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool Checker::number()
{
    if (*m_at == '-') {
        ++m_at;
    }
    if (m_at == m_end || !isDigit(*m_at)) {
        return fail("a number needs a digit");
    }
    if (*m_at == '0') {
        ++m_at;
    } else {
        while (m_at < m_end && isDigit(*m_at)) {
            ++m_at;
        }
    }
    if (m_at < m_end && *m_at == '.') {
        ++m_at;
        if (m_at == m_end || !isDigit(*m_at)) {
            return fail("a fraction needs a digit");
        }
        while (m_at < m_end && isDigit(*m_at)) {
            ++m_at;
        }
    }
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        if (m_at < m_end && (*m_at == '+' || *m_at == '-')) {
            ++m_at;
        }
        if (m_at == m_end || !isDigit(*m_at)) {
            return fail("an exponent needs a digit");
        }
        while (m_at < m_end && isDigit(*m_at)) {
            ++m_at;
        }
    }
    return true;
}

bool Checker::escape()
{
    ++m_at; // the backslash
    if (m_at == m_end) {
        return fail("unfinished escape");
    }
    switch (*m_at) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        ++m_at;
        return true;
    case 'u':
        ++m_at;
        for (int i = 0; i < 4; ++i, ++m_at) {
            if (m_at == m_end || !isHex(*m_at)) {
                return fail("\\u needs four hexadecimal digits");
            }
        }
        return true;
    default:
        return fail("unknown escape");
    }
}

// One UTF-8 sequence of two to four bytes (RFC 3629): no overlong form, no surrogate, nothing above
// U+10FFFF.
bool Checker::multiByte()
{
    const unsigned char lead = *m_at;
    int continuation = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return fail("not UTF-8");
    }
    if (m_end - m_at <= continuation) {
        return fail("not UTF-8");
    }
    const unsigned char second = m_at[1];
    if (second < low || second > high) {
        return fail("not UTF-8");
    }
    for (int i = 2; i <= continuation; ++i) {
        if ((m_at[i] & 0xC0) != 0x80) {
            return fail("not UTF-8");
        }
    }
    m_at += continuation + 1;
    return true;
}

bool Checker::string()
{
    ++m_at; // the opening quote
    while (true) {
        // Plain ASCII runs are the common case.
        while (m_at < m_end && *m_at >= 0x20 && *m_at < 0x80 && *m_at != '"' && *m_at != '\\') {
            ++m_at;
        }
        if (m_at == m_end) {
            return fail("unfinished string");
        }
        const unsigned char c = *m_at;
        if (c == '"') {
            ++m_at;
            return true;
        }
        if (c == '\\') {
            if (!escape()) {
                return false;
            }
        } else if (c < 0x20) {
            return fail("control character in a string");
        } else if (!multiByte()) {
            return false;
        }
    }
}

bool Checker::scalar()
{
    if (m_at == m_end) {
        return fail("a value is missing");
    }
    switch (*m_at) {
    case '"':
        return string();
    case 't':
        return literal("true");
    case 'f':
        return literal("false");
    case 'n':
        return literal("null");
    default:
        if (*m_at == '-' || isDigit(*m_at)) {
            return number();
        }
        return fail("not a value");
    }
}

bool Checker::key()
{
    if (m_at == m_end || *m_at != '"') {
        return fail("a key must be a string");
    }
    if (!string()) {
        return false;
    }
    skipSpace();
    if (m_at == m_end || *m_at != ':') {
        return fail("a key needs a colon");
    }
    ++m_at;
    return true;
}

std::optional<Fault> Checker::run()
{
    // One entry per open container: true for an object.
    QVarLengthArray<bool, 64> open;
    // Where a value is expected: at the start, after '[' or ',' in a list, after ':' in an object.
    bool expectValue = true;
    skipSpace();
    while (true) {
        if (expectValue) {
            skipSpace();
            if (m_at < m_end && (*m_at == '{' || *m_at == '[')) {
                if (open.size() == maximumDepth) {
                    fail("nested too deep");
                    return m_fault;
                }
                const bool object = *m_at == '{';
                open.append(object);
                ++m_at;
                skipSpace();
                if (m_at < m_end && *m_at == (object ? '}' : ']')) {
                    ++m_at;
                    open.removeLast();
                    expectValue = false;
                    continue;
                }
                if (object && !key()) {
                    return m_fault;
                }
                continue;
            }
            if (!scalar()) {
                return m_fault;
            }
            expectValue = false;
        }
        skipSpace();
        if (open.isEmpty()) {
            if (m_at != m_end) {
                fail("text after the value");
                return m_fault;
            }
            return std::nullopt;
        }
        if (m_at == m_end) {
            fail("unfinished container");
            return m_fault;
        }
        const bool object = open.last();
        if (*m_at == (object ? '}' : ']')) {
            ++m_at;
            open.removeLast();
            continue;
        }
        if (*m_at != ',') {
            fail(object ? "expected , or }" : "expected , or ]");
            return m_fault;
        }
        ++m_at;
        if (object) {
            skipSpace();
            if (!key()) {
                return m_fault;
            }
        }
        expectValue = true;
    }
}

} // namespace

std::optional<Fault> check(QByteArrayView text)
{
    return Checker(text).run();
}

} // namespace JsonSyntax
