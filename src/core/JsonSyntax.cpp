/*
 * Checks that a text is exactly one well-formed JSON value and can lay the values out in a flat
 * node list during the same pass. Checker walks the bytes with m_at; run() tracks open containers
 * on its own stack and leaves other values to scalar() and member names to key(). A failing step
 * records a fault with its byte position and returns false, which ends the run.
 * JsonSyntax::check() runs without nodes, while JsonTree::read() keeps the text, passes its node
 * list and empties that list after a fault.
 */
#include "core/JsonSyntax.h"

#include "core/JsonTree.h"

#include <QVarLengthArray>

#include <cmath>
#include <limits>

namespace JsonSyntax {

namespace {

// Serves a single run over one text, since run() starts wherever m_at stands. It holds pointers
// into the caller's bytes, which must stay alive and unchanged meanwhile.
class Checker
{
public:
    // With `nodes`, the values are also read into them as JsonTree lays them out.
    explicit Checker(QByteArrayView text, std::vector<JsonTree::Node>* nodes = nullptr)
        : m_begin(reinterpret_cast<const unsigned char*>(text.data())), m_at(m_begin), m_end(m_begin + text.size()),
          m_nodes(nodes)
    {
    }

    std::optional<Fault> run();

private:
    // Every step returns false after recording the fault.
    bool fail(const char* reason)
    {
        // The first fault is kept. Its position is where m_at stands now, so a step has to leave
        // m_at on the offending byte before it calls this.
        if (!m_fault) {
            m_fault = Fault{m_at - m_begin, reason};
        }
        return false;
    }

    void skipSpace()
    {
        // JSON allows just these four characters as space; a form feed or a no-break space is a
        // fault.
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

    // Reading into nodes: one value of the kind, the string just checked, the number from `start`
    // to here (false when no double holds it).
    void addNode(JsonTree::Type type, bool flag = false);
    void addString();
    // Writes to m_nodes without testing it, unlike addNode() and addString(), so the caller must
    // check for null.
    bool addNumber(const unsigned char* start, bool integral);

    const unsigned char* m_begin;
    const unsigned char* m_at;
    const unsigned char* m_end;
    std::optional<Fault> m_fault;
    std::vector<JsonTree::Node>* m_nodes;
    // The last string's bytes between its quotes, and whether it held an escape.
    const unsigned char* m_stringStart = nullptr;
    qsizetype m_stringSize = 0;
    bool m_stringEscaped = false;
};

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Moves m_at while comparing, so "trux" fails at offset 3. The byte after the word is not
// examined: "truex" passes here and run() then rejects the "x".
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
    const unsigned char* const start = m_at;
    bool integral = true;
    // No end test is needed, because scalar() has already seen a minus sign or a digit here.
    if (*m_at == '-') {
        ++m_at;
    }
    if (m_at == m_end || !isDigit(*m_at)) {
        return fail("a number needs a digit");
    }
    // Nothing more is taken after a leading zero. In "012" the number ends after the "0", and
    // run() faults the "1" that follows.
    if (*m_at == '0') {
        ++m_at;
    } else {
        while (m_at < m_end && isDigit(*m_at)) {
            ++m_at;
        }
    }
    if (m_at < m_end && *m_at == '.') {
        integral = false;
        ++m_at;
        if (m_at == m_end || !isDigit(*m_at)) {
            return fail("a fraction needs a digit");
        }
        while (m_at < m_end && isDigit(*m_at)) {
            ++m_at;
        }
    }
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        integral = false;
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
    if (m_nodes && !addNumber(start, integral)) {
        // addNumber() needs m_at at the end of the number; the fault should point to its first
        // byte, hence the step back.
        m_at = start;
        return fail("a number beyond the range of a double");
    }
    return true;
}

bool Checker::escape()
{
    ++m_at; // the backslash
    m_stringEscaped = true;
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
        // m_at advances with each good digit, so the fault names the first bad one.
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
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        // After 0xE0, a second byte below 0xA0 would encode something under U+0800, which fits in
        // two bytes. After 0xED, one above 0x9F would reach the surrogates from U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        // F0 90 80 80 is U+10000, the first value that needs four bytes, and F4 8F BF BF is
        // U+10FFFF, the last one allowed.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return fail("not UTF-8");
    }
    // The bytes left include the lead byte. A three-byte sequence has continuation 2, so with 2
    // bytes left it is cut short. The reads below depend on this test.
    if (m_end - m_at <= continuation) {
        return fail("not UTF-8");
    }
    const unsigned char second = m_at[1];
    if (second < low || second > high) {
        return fail("not UTF-8");
    }
    for (int i = 2; i <= continuation; ++i) {
        // Continuation bytes have the bit form 10xxxxxx. Only the second byte can have a narrower
        // range, and it was tested above.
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
    m_stringStart = m_at;
    m_stringEscaped = false;
    // Each round skips a plain run and then handles the byte that stopped it; escape() and
    // multiByte() move past what they accept, so the loop always advances.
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
            m_stringSize = m_at - m_stringStart;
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
        if (!string()) {
            return false;
        }
        // Must come before the next string() call, which overwrites the remembered start, size and
        // escape mark.
        addString();
        return true;
    case 't':
        if (!literal("true")) {
            return false;
        }
        addNode(JsonTree::Type::boolean, true);
        return true;
    case 'f':
        if (!literal("false")) {
            return false;
        }
        addNode(JsonTree::Type::boolean, false);
        return true;
    case 'n':
        if (!literal("null")) {
            return false;
        }
        addNode(JsonTree::Type::null);
        return true;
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
    // The key gets a node of its own just before its value's node, but run() does not add it to
    // the object's count.
    addString();
    skipSpace();
    if (m_at == m_end || *m_at != ':') {
        return fail("a key needs a colon");
    }
    ++m_at;
    return true;
}

void Checker::addNode(JsonTree::Type type, bool flag)
{
    if (m_nodes) {
        JsonTree::Node node;
        node.type = type;
        node.flag = flag;
        m_nodes->push_back(node);
    }
}

void Checker::addString()
{
    if (m_nodes) {
        JsonTree::Node node;
        node.type = JsonTree::Type::string;
        // The flag's meaning depends on the type: for a string it marks an escape inside, for a
        // boolean it is the value, and for a number it says that the integer field holds it.
        node.flag = m_stringEscaped;
        // These casts lose nothing, because JsonTree::read() refuses texts longer than a quint32
        // can count.
        node.extent = static_cast<quint32>(m_stringSize);
        node.offset = static_cast<quint32>(m_stringStart - m_begin);
        m_nodes->push_back(node);
    }
}

// As Qt's parser reads numbers (see JsonTree).
bool Checker::addNumber(const unsigned char* start, bool integral)
{
    const char* const text = reinterpret_cast<const char*>(start);
    const qsizetype size = m_at - start;
    JsonTree::Node node;
    node.type = JsonTree::Type::number;
    if (integral) {
        const bool negative = *start == '-';
        // Up to 18 digits always fit; longer ones are left to Qt's conversion, which checks.
        if (size - negative <= 18) {
            // For "-12" the value goes 1, then 12, and is negated at the end.
            qint64 value = 0;
            for (const unsigned char* digit = start + negative; digit < m_at; ++digit) {
                value = value * 10 + (*digit - '0');
            }
            node.flag = true;
            node.integer = negative ? -value : value;
            m_nodes->push_back(node);
            return true;
        }
        // 9223372036854775807 still converts here. 9223372036854775808 does not, and goes on to
        // the double conversion below.
        bool ok = false;
        const qlonglong value = QByteArray::fromRawData(text, size).toLongLong(&ok);
        if (ok) {
            node.flag = true;
            node.integer = value;
            m_nodes->push_back(node);
            return true;
        }
    }
    bool ok = false;
    const double value = QByteArray::fromRawData(text, size).toDouble(&ok);
    // "1e999" ends here, as no finite double holds it.
    if (!ok || !std::isfinite(value)) {
        return false;
    }
    // A whole number of 64 bits reads as that integer (so "-0.0" as 0, as Qt has it).
    constexpr double bound = 9223372036854775808.0; // 2^63
    // The upper bound is strict because 2^63 itself does not fit a qint64, while -2^63 does.
    // "1.5e1" passes and is stored as the integer 15, whereas 0.5 stays a double.
    if (value >= -bound && value < bound && std::trunc(value) == value) {
        node.flag = true;
        node.integer = static_cast<qint64>(value);
    } else {
        node.real = value;
    }
    m_nodes->push_back(node);
    return true;
}

// Alternates between reading a value and deciding what may follow it, as expectValue says. For
// [1,{}] the nodes are list, number, object: the list ends with count 2 and extent 3, the object
// with count 0 and extent 3. An extent is thus the index just past the container's last inner
// node.
std::optional<Fault> Checker::run()
{
    // One entry per open container: true for an object.
    QVarLengthArray<bool, 64> open;
    // Reading into nodes: the index of each open container's node.
    QVarLengthArray<quint32, 64> openNodes;
    const auto close = [&] {
        open.removeLast();
        if (m_nodes) {
            (*m_nodes)[openNodes.last()].extent = static_cast<quint32>(m_nodes->size());
            openNodes.removeLast();
        }
    };
    // Where a value is expected: at the start, after '[' or ',' in a list, after ':' in an object.
    bool expectValue = true;
    skipSpace();
    while (true) {
        if (expectValue) {
            skipSpace();
            if (m_nodes && !openNodes.isEmpty()) {
                // Counted before the value is checked; if the value turns out bad, read() discards
                // all nodes anyway.
                ++(*m_nodes)[openNodes.last()].count;
            }
            if (m_at < m_end && (*m_at == '{' || *m_at == '[')) {
                // Tested before the container is added, so exactly maximumDepth may be open at
                // once and the fault points to the bracket that is one too many.
                if (open.size() == maximumDepth) {
                    fail("nested too deep");
                    return m_fault;
                }
                const bool object = *m_at == '{';
                open.append(object);
                if (m_nodes) {
                    // An index is kept and not a pointer, because the node list may move in memory
                    // as it grows.
                    openNodes.append(static_cast<quint32>(m_nodes->size()));
                    JsonTree::Node node;
                    node.type = object ? JsonTree::Type::object : JsonTree::Type::list;
                    node.count = 0;
                    m_nodes->push_back(node);
                }
                ++m_at;
                skipSpace();
                // An empty container is accepted only here, right after its opening bracket.
                // "[1,]" does not pass this way and fails as a missing value would, in scalar().
                if (m_at < m_end && *m_at == (object ? '}' : ']')) {
                    ++m_at;
                    close();
                    expectValue = false;
                    continue;
                }
                if (object && !key()) {
                    return m_fault;
                }
                // expectValue is still true, so the next round reads the first element, or the
                // value that belongs to the key just read.
                continue;
            }
            if (!scalar()) {
                return m_fault;
            }
            expectValue = false;
        }
        skipSpace();
        // The outermost value is complete, and only the space skipped above may follow it.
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
            close();
            // expectValue stays false, since the closed container is itself a finished value of
            // its parent.
            continue;
        }
        if (*m_at != ',') {
            fail(object ? "expected , or }" : "expected , or ]");
            return m_fault;
        }
        ++m_at;
        if (object) {
            skipSpace();
            // Later keys are read here, after a comma, so {"a":1,} fails because a key must
            // follow.
            if (!key()) {
                return m_fault;
            }
        }
        expectValue = true;
    }
}

} // namespace

// Tests the grammar alone. "1e999" passes here but is refused by JsonTree::read(), which has to
// store the number.
std::optional<Fault> check(QByteArrayView text)
{
    return Checker(text).run();
}

} // namespace JsonSyntax

// Replaces the result of any earlier read. After a fault the node list is empty.
std::optional<JsonSyntax::Fault> JsonTree::read(QByteArray text)
{
    m_nodes.clear();
    // Node offsets and extents are 32 bits wide, so a longer text could not be addressed.
    if (text.size() > std::numeric_limits<quint32>::max()) {
        return JsonSyntax::Fault{0, "text too long"};
    }
    // Stored before the check, because the checker reads these bytes and the string nodes hold
    // offsets into them.
    m_text = std::move(text);
    // About one value per ten bytes of compact JSON; the list grows when there are more.
    m_nodes.reserve(static_cast<std::size_t>(m_text.size() / 10 + 4));
    std::optional<JsonSyntax::Fault> fault = JsonSyntax::Checker(m_text, &m_nodes).run();
    if (fault) {
        // Removes the nodes gathered before the fault, so a half-read tree is not left behind.
        m_nodes.clear();
    }
    return fault;
}
