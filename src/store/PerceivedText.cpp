/*
 * Cuts and compares text by grapheme cluster instead of by UTF-16 code unit. characterBoundaries
 * lists the cluster offsets; the cutting functions index into that list, and endsWith searches it
 * to see that a match begins on a boundary. Comparisons allow for composition by using NFC,
 * whereas cutting works on the text as given.
 */
#include "store/PerceivedText.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace PerceivedText {

namespace {

// The UTF-16 offsets at which characters begin, and the text's end. ICU's character iterator follows
// the extended grapheme cluster rules in full (emoji sequences, flags, combining marks).
std::vector<qsizetype> characterBoundaries(const QString& text)
{
    // The leading 0 makes the list one longer than the number of characters, so an empty text
    // counts as zero.
    std::vector<qsizetype> boundaries{0};
    if (text.isEmpty()) {
        return boundaries;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)> iterator(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()),
                  &status),
        &ubrk_close);
    if (U_FAILURE(status) || !iterator) {
        // Without an iterator every code unit counts, which never cuts more than asked for.
        for (qsizetype i = 1; i <= text.size(); ++i) {
            boundaries.push_back(i);
        }
        return boundaries;
    }
    // Offsets arrive in ascending order, which the binary search in endsWith relies on.
    for (int32_t next = ubrk_next(iterator.get()); next != UBRK_DONE; next = ubrk_next(iterator.get())) {
        boundaries.push_back(next);
    }
    return boundaries;
}

} // namespace

QString firstCharacters(const QString& text, int count)
{
    const std::vector<qsizetype> boundaries = characterBoundaries(text);
    const auto characters = static_cast<qsizetype>(boundaries.size()) - 1;
    // count serves as an index and must not be negative. For "e", a combining acute and "x" the
    // boundaries are {0, 2, 3}: one character is left(2), accent included.
    return characters <= count ? text : text.left(boundaries[static_cast<std::size_t>(count)]);
}

QString lastCharacters(const QString& text, int count)
{
    const std::vector<qsizetype> boundaries = characterBoundaries(text);
    const auto characters = static_cast<qsizetype>(boundaries.size()) - 1;
    // With the same boundaries {0, 2, 3} and a count of 1, the cut starts at boundaries[2 - 1] = 2
    // and leaves "x".
    return characters <= count ? text : text.mid(boundaries[static_cast<std::size_t>(characters - count)]);
}

bool equal(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool endsWith(const QString& text, const QString& suffix)
{
    if (suffix.isEmpty()) {
        return true;
    }
    const QString whole = text.normalized(QString::NormalizationForm_C);
    const QString tail = suffix.normalized(QString::NormalizationForm_C);
    if (!whole.endsWith(tail)) {
        return false;
    }
    // The boundaries must come from the normalized text, since the sizes subtracted below are its
    // own. A thumbs-up with a skin tone has boundaries {0, 4}; the tone alone would start at 2, so
    // it does not match.
    const std::vector<qsizetype> boundaries = characterBoundaries(whole);
    return std::binary_search(boundaries.begin(), boundaries.end(), whole.size() - tail.size());
}

} // namespace PerceivedText
