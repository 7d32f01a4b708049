/*
 * Walks the text from its start, counting a surrogate pair as one code point.
 */
#include "platform/FocusedElementReader.h"

int FocusedElementReader::utf16Offset(const QString& text, int codePoints)
{
    int units = 0;
    for (int seen = 0; seen < codePoints && units < text.size(); ++seen) {
        // An unpaired surrogate counts as one unit; for "a" followed by an emoji, offset 2 gives 1
        // + 2 = 3.
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate())
                     ? 2
                     : 1;
    }
    return units;
}
