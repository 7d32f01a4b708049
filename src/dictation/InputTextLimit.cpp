#include "dictation/InputTextLimit.h"

#include <utility>

namespace {

// The UTF-16 length of the first `limit` scalars, and how many scalars that is; a lone surrogate
// counts as one scalar.
std::pair<qsizetype, qsizetype> prefix(const QString& text, qsizetype limit)
{
    qsizetype index = 0;
    qsizetype scalars = 0;
    for (; index < text.size() && scalars < limit; ++scalars) {
        const bool pair =
            text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate();
        index += pair ? 2 : 1;
    }
    return {index, scalars};
}

} // namespace

qsizetype InputTextLimit::scalarCount(const QString& text)
{
    return prefix(text, text.size()).second;
}

bool InputTextLimit::withinLimit(const QString& text, qsizetype limit)
{
    return !text.isEmpty() && !text.contains(QChar(u'\0')) && scalarCount(text) <= limit;
}

QString InputTextLimit::normalized(const QString& text)
{
    return text.trimmed().normalized(QString::NormalizationForm_C);
}

QString InputTextLimit::capped(const QString& text, qsizetype limit)
{
    return text.left(prefix(text, limit).first);
}
