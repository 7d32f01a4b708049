/*
 * Trims the text on both sides of the cursor to a fixed window of user-perceived characters, so a
 * cut does not part a letter from its combining accent. Only the constructor from two texts trims;
 * decoding takes the texts as they are.
 */
#include "core/InputContext.h"

#include "core/InputJsonReader.h"

#include <QTextBoundaryFinder>

namespace {

// UTF-16 offsets of every grapheme-cluster boundary, start and end included.
QList<qsizetype> graphemeBoundaries(const QString& text)
{
    // Starting with 0 means n characters give n + 1 boundaries, and an empty text still has one.
    QList<qsizetype> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1) {
        boundaries.append(finder.position());
    }
    if (boundaries.last() != text.size()) {
        boundaries.append(text.size());
    }
    return boundaries;
}

QString lastCharacters(const QString& text, int count)
{
    if (text.size() <= count) {
        return text; // fewer code units than characters asked for: nothing to cut
    }
    const auto b = graphemeBoundaries(text);
    const qsizetype characters = b.size() - 1;
    // With 600 characters and a count of 500, b[100] is where the last 500 begin.
    return characters <= count ? text : text.sliced(b[characters - count]);
}

QString firstCharacters(const QString& text, int count)
{
    if (text.size() <= count) {
        return text;
    }
    const auto b = graphemeBoundaries(text);
    const qsizetype characters = b.size() - 1;
    // b[count] is the end of the last character kept, so that character stays whole.
    return characters <= count ? text : text.first(b[count]);
}

} // namespace

InputContext::InputContext(const QString& before, const QString& after)
    : precedingText(lastCharacters(before, windowCharacters)), followingText(firstCharacters(after, windowCharacters))
{
}

InputContext InputContext::decode(const InputJsonReader& reader)
{
    InputContext c;
    c.precedingText = reader.required<QString>(u"precedingText");
    c.followingText = reader.required<QString>(u"followingText");
    return c;
}

void InputContext::encode(InputJsonWriter& writer) const
{
    writer.set(u"precedingText", precedingText);
    writer.set(u"followingText", followingText);
}
