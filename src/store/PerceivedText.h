#pragma once

#include <QString>

// Text as the user perceives it: characters are grapheme clusters (a letter with its combining
// marks, an emoji sequence), and texts that differ only in their Unicode composition are equal.
namespace PerceivedText {

// The first or last `count` characters of `text`.
QString firstCharacters(const QString& text, int count);
QString lastCharacters(const QString& text, int count);

// Equal up to canonical equivalence.
bool equal(const QString& a, const QString& b);

// True when `text` ends with the characters of `suffix` (an empty suffix always matches); a suffix
// that would split a character of `text` does not match.
bool endsWith(const QString& text, const QString& suffix);

} // namespace PerceivedText
