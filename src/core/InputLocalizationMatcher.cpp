/*
 * Picks the offered localization that fits a list of preferred languages, using ICU's locale
 * matcher. Both lists go through parseTag, which drops what is no language tag; the matcher then
 * answers with an index, which leads back to the tag as the caller spelled it. Nothing is kept
 * between calls.
 */
#include "core/InputLocalizationMatcher.h"

#include <unicode/localematcher.h>
#include <unicode/locid.h>

#include <string>
#include <vector>

namespace {

std::optional<icu::Locale> parseTag(const QString& tag)
{
    if (tag.isEmpty()) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Locale names written the POSIX way ("de_DE") are accepted too.
    const std::string bcp47 = QString(tag).replace(u'_', u'-').toStdString();
    icu::Locale locale = icu::Locale::forLanguageTag(bcp47, status);
    // A tag can be well formed and still name no language: "und" parses to an empty language and
    // is refused here.
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0') {
        return std::nullopt;
    }
    return locale;
}

} // namespace

std::optional<QString> InputLocalizationMatcher::bestMatch(const QStringList& offered, const QStringList& preferences)
{
    // Both vectors grow together, so an index into one fits the other even after tags were
    // skipped.
    std::vector<icu::Locale> supported;
    std::vector<QString> supportedTags;
    for (const QString& tag : offered) {
        if (auto locale = parseTag(tag)) {
            supported.push_back(*locale);
            supportedTags.push_back(tag);
        }
    }
    std::vector<icu::Locale> desired;
    for (const QString& tag : preferences) {
        if (auto locale = parseTag(tag)) {
            desired.push_back(*locale);
        }
    }
    if (supported.empty() || desired.empty()) {
        return std::nullopt;
    }

    UErrorCode status = U_ZERO_ERROR;
    icu::LocaleMatcher::Builder builder;
    for (const icu::Locale& locale : supported) {
        builder.addSupportedLocale(locale);
    }
    // Otherwise the matcher would fall back to a default locale for preferences that nothing
    // serves; this way the index is negative and the result is none.
    builder.setNoDefaultLocale();
    const icu::LocaleMatcher matcher = builder.build(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // The iterators point into desired, which must stay unchanged until the match is done.
    icu::Locale::RangeIterator<std::vector<icu::Locale>::const_iterator> desiredLocales(desired.cbegin(),
                                                                                        desired.cend());
    const icu::LocaleMatcher::Result result = matcher.getBestMatchResult(desiredLocales, status);
    const int index = result.getSupportedIndex();
    if (U_FAILURE(status) || index < 0 || index >= static_cast<int>(supportedTags.size())) {
        return std::nullopt;
    }
    return supportedTags[static_cast<size_t>(index)];
}

QString InputLocalizationMatcher::languageCode(const QString& tag)
{
    const auto locale = parseTag(tag);
    return locale ? QString::fromLatin1(locale->getLanguage()) : QString();
}
