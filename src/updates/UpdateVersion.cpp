/*
 * Splits a version's text into numbers and label parts once, in parse, so that comparing never
 * reads the text again. The comparison goes through the numbers first and turns to the labels only
 * when the numbers tie. The spelling given to parse takes no part in it, so two equal versions can
 * have different texts.
 */
#include "updates/UpdateVersion.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qsizetype maxLength = 64;

// Each number at most 18 digits, so that it fits in 64 bits.
const QRegularExpression& versionPattern()
{
    // Group 1 takes the dotted numbers and group 2 the label without its "-"; parse relies on this
    // numbering.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([0-9]{1,18}(?:\.[0-9]{1,18})*)(?:-([0-9A-Za-z]+(?:\.[0-9A-Za-z]+)*))?$)"));
    return pattern;
}

bool isNumber(const QString& part)
{
    return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
}

// Pre-release labels compare part by part: numbers by value and before words, words by their
// characters; a label that runs out first comes first.
std::strong_ordering compareLabels(const QStringList& a, const QStringList& b)
{
    // "beta.2" comes before "beta.10": the words tie, then 2 < 10, where comparing characters
    // would put "10" first.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        const bool aNumber = isNumber(a[i]);
        const bool bNumber = isNumber(b[i]);
        if (aNumber && bNumber) {
            const auto order = a[i].toULongLong() <=> b[i].toULongLong();
            if (order != 0) {
                return order;
            }
        } else if (aNumber != bNumber) {
            return aNumber ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (const int order = a[i].compare(b[i], Qt::CaseSensitive); order != 0) {
            return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        }
    }
    return a.size() <=> b.size();
}

} // namespace

std::optional<UpdateVersion> UpdateVersion::parse(const QString& text)
{
    if (text.size() > maxLength) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = versionPattern().match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    UpdateVersion version;
    version.m_text = text;
    // "2.0-beta.2" becomes the numbers 2 and 0 and the label parts "beta" and "2".
    for (const QString& number : match.captured(1).split(u'.')) {
        version.m_numbers.push_back(number.toULongLong());
    }
    if (match.hasCaptured(2)) {
        version.m_label = match.captured(2).split(u'.');
    }
    return version;
}

std::strong_ordering UpdateVersion::operator<=>(const UpdateVersion& other) const
{
    const size_t count = std::max(m_numbers.size(), other.m_numbers.size());
    for (size_t i = 0; i < count; ++i) {
        // The shorter list is read as if zeros followed: "1.4" against "1.4.1" ties twice, then 0
        // < 1 decides.
        const quint64 mine = i < m_numbers.size() ? m_numbers[i] : 0;
        const quint64 theirs = i < other.m_numbers.size() ? other.m_numbers[i] : 0;
        if (const auto order = mine <=> theirs; order != 0) {
            return order;
        }
    }
    // Reached only when the numbers tie. True orders after false, so the version without a label
    // is the greater one, and two without labels are equal.
    if (m_label.isEmpty() || other.m_label.isEmpty()) {
        // A release comes after its pre-releases.
        return m_label.isEmpty() <=> other.m_label.isEmpty();
    }
    return compareLabels(m_label, other.m_label);
}
