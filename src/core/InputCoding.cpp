#include "core/InputCoding.h"

#include <QList>

namespace {

// Splits off the leading and trailing underscores, which both conversions keep as they are.
struct Trimmed
{
    QStringView leading;
    QStringView body;
    QStringView trailing;
};

Trimmed trimUnderscores(QStringView text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first] == u'_') {
        ++first;
    }
    qsizetype last = text.size();
    while (last > first && text[last - 1] == u'_') {
        --last;
    }
    return {text.first(first), text.sliced(first, last - first), text.sliced(last)};
}

} // namespace

QString InputCoding::snakeCase(QStringView codingName)
{
    const Trimmed parts = trimUnderscores(codingName);
    const QStringView body = parts.body;
    QString result;
    result.reserve(codingName.size() + 8);
    result += parts.leading;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (i > 0 && c.isUpper()) {
            const bool followsUpper = body[i - 1].isUpper();
            const bool lowerFollows = i + 1 < body.size() && body[i + 1].isLower();
            if (!followsUpper || lowerFollows) {
                result += u'_';
            }
        }
        result += c.toLower();
    }
    result += parts.trailing;
    return result;
}

QString InputCoding::camelCase(QStringView key)
{
    if (!key.contains(u'_')) {
        return key.toString();
    }
    const Trimmed parts = trimUnderscores(key);
    QString result;
    result.reserve(key.size());
    result += parts.leading;
    bool first = true;
    for (QStringView word : parts.body.split(u'_')) {
        if (first) {
            result += word.toString().toLower();
            first = false;
        } else if (!word.isEmpty()) {
            result += word.first(1).toString().toUpper();
            result += word.sliced(1).toString().toLower();
        }
    }
    result += parts.trailing;
    return result;
}
