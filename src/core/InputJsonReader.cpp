/*
 * Finds members of a JSON object by coding name although the text may spell its keys with
 * underscores. Keys are converted while they are compared, and contains() and value() both rest on
 * the linear scan in find(). pathOf() goes the other way, from coding name to key, for error
 * paths.
 */
#include "core/InputJsonReader.h"

#include "core/InputCoding.h"

#include <algorithm>

namespace {

// Handles ASCII alone, so the result does not depend on the locale as std::tolower would.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Whether the key converted by InputCoding::camelCase is the coding name, compared as the
// conversion goes: no text is made for the ASCII keys without escapes that records have.
bool keyMatches(const JsonValue& key, QStringView codingName)
{
    const std::optional<QByteArrayView> plain = key.plainText();
    if (!plain) {
        return InputCoding::camelCase(key.toString()) == codingName;
    }
    const QByteArrayView text = *plain;
    // Most keys are told apart by their first character, which the conversion keeps unless it is
    // an upper-case letter.
    if (!text.isEmpty()) {
        const char c = text.front();
        if (!(c >= 'A' && c <= 'Z') && static_cast<uchar>(c) < 0x80 &&
            (codingName.isEmpty() || codingName.front() != QLatin1Char(c))) {
            return false;
        }
    }
    bool underscore = false;
    for (const char c : text) {
        if (static_cast<uchar>(c) >= 0x80) {
            // Letter case beyond ASCII is left to the full conversion.
            return InputCoding::camelCase(key.toString()) == codingName;
        }
        underscore = underscore || c == '_';
    }
    qsizetype matched = 0;
    // Captures by reference, so `matched` keeps counting even though std::all_of takes the lambda
    // by value.
    const auto next = [&](char c) {
        if (matched == codingName.size() || codingName[matched] != QLatin1Char(c)) {
            return false;
        }
        ++matched;
        return true;
    };
    // Without an underscore the key is compared unchanged, case included.
    if (!underscore) {
        return text.size() == codingName.size() && std::all_of(text.begin(), text.end(), next);
    }
    // Leading and trailing underscores stay; the first word is lower-cased and each later one
    // capitalised, with the underscores between them dropped.
    qsizetype first = 0;
    while (first < text.size() && text[first] == '_') {
        ++first;
    }
    qsizetype last = text.size();
    // Stopping at `first` keeps a key made only of underscores from being counted twice.
    while (last > first && text[last - 1] == '_') {
        --last;
    }
    for (qsizetype i = 0; i < first; ++i) {
        if (!next('_')) {
            return false;
        }
    }
    bool firstWord = true;
    // "user_ID" is compared as "userId". In "a__b" the empty word between the underscores adds
    // nothing, giving "aB".
    for (qsizetype at = first;;) {
        qsizetype wordEnd = at;
        while (wordEnd < last && text[wordEnd] != '_') {
            ++wordEnd;
        }
        for (qsizetype i = at; i < wordEnd; ++i) {
            if (!next(!firstWord && i == at ? upper(text[i]) : lower(text[i]))) {
                return false;
            }
        }
        firstWord = false;
        if (wordEnd >= last) {
            break;
        }
        at = wordEnd + 1;
    }
    for (qsizetype i = last; i < text.size(); ++i) {
        if (!next('_')) {
            return false;
        }
    }
    // A key that is only the beginning of the name, such as "user_id" for "userIdentity", is no
    // match.
    return matched == codingName.size();
}

} // namespace

InputJsonReader InputJsonReader::fromValue(const JsonValue& json, const QString& path)
{
    if (!json.isObject()) {
        InputJsonDetail::typeMismatch(path, "an object", json);
    }
    return InputJsonReader(json, path);
}

JsonValue InputJsonReader::find(QStringView codingName) const
{
    JsonValue found;
    JsonValue foundKey;
    // The iterator yields key and value in turn, so each round must advance twice, match or not.
    for (JsonValue::Iterator it = m_object.begin(); it != m_object.end();) {
        const JsonValue key = *it;
        ++it;
        // When several keys convert to the same name, the greatest key text wins: "user_id" beats
        // "userId", since '_' sorts after 'I'. Of equal keys the later one wins.
        if (keyMatches(key, codingName) && (foundKey.isUndefined() || key.toString() >= foundKey.toString())) {
            found = *it;
            foundKey = key;
        }
        ++it;
    }
    return found;
}

// A member that is present but null counts as contained.
bool InputJsonReader::contains(QStringView codingName) const
{
    return !find(codingName).isUndefined();
}

QJsonValue InputJsonReader::value(QStringView codingName) const
{
    return find(codingName).toJsonValue();
}

QString InputJsonReader::pathOf(QStringView codingName) const
{
    const QString key = InputCoding::snakeCase(codingName);
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}
