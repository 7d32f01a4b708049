#pragma once

#include <QByteArrayView>

#include <optional>

// The grammar of JSON text by the letter of RFC 8259, checked before any parser builds values from
// outside text. Qt's parser is lenient where the grammar is not ("1.", ".5", "2.e3", unknown escapes
// such as "\a" read as the bare letter, raw control characters inside strings), so text that is no
// JSON would otherwise read as some value. One pass over the bytes, no allocation but for the stack
// of open containers. JsonTree::read checks by the same grammar in the pass that reads the values.
namespace JsonSyntax {

// Deeper nesting than this is refused; it is the depth Qt's own parser stops at.
inline constexpr int maximumDepth = 1024;

struct Fault
{
    // Byte offset of the first byte that breaks the grammar (the size of the text when it ends early).
    qsizetype offset = 0;
    const char* reason = "";
};

// Nothing when `text` is exactly one JSON value, white space (space, tab, line feed, carriage
// return) around it allowed, in well-formed UTF-8; otherwise where and why it is not.
std::optional<Fault> check(QByteArrayView text);

} // namespace JsonSyntax
