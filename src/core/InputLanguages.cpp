/*
 * Turns a language tag into a name to show and decides whether a language passes a search. Two
 * constant tables give names by tag, the output-language catalogue gives its own names and codes,
 * and ICU gives names in a chosen display locale. Tags stay in the interface spelling throughout;
 * serviceTag and interfaceTag convert only where the catalogue is asked or listed. The one piece
 * of shared changing state is the set of ICU instances in DisplayNames, which a mutex guards.
 */
#include "core/InputLanguages.h"

#include "core/InputTargetLanguages.h"

#include <QLocale>
#include <QMutex>

#include <unicode/locdspnm.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <map>
#include <memory>
#include <string>

namespace {

// The tags must be in the interface spelling, since nameOf compares them with the caller's tag as
// it stands. The array size has to follow the rows: too many rows do not compile, and too few
// would leave rows with an empty tag at the end.
constexpr std::array<InputLanguages::Name, 14> nativeNameRows{{
    {u"en", u"English"},
    {u"zh-Hans", u"简体中文"},
    {u"zh-Hant", u"繁體中文"},
    {u"ja", u"日本語"},
    {u"ko", u"한국어"},
    {u"es", u"Español"},
    {u"fr", u"Français"},
    {u"de", u"Deutsch"},
    {u"pt", u"Português"},
    {u"it", u"Italiano"},
    {u"ar", u"العربية"},
    {u"hi", u"हिन्दी"},
    {u"ru", u"Русский"},
    {u"tl", u"Tagalog"},
}};

// No tag here also stands in nativeNameRows, so a language has a name in at most one of the two
// tables. The order of the rows is the order englishNames() hands out.
constexpr std::array<InputLanguages::Name, 61> englishNameRows{{
    {u"af", u"Afrikaans"},  {u"am", u"Amharic"},   {u"hy", u"Armenian"},
    {u"as", u"Assamese"},   {u"ast", u"Asturian"}, {u"az", u"Azerbaijani"},
    {u"be", u"Belarusian"}, {u"bs", u"Bosnian"},   {u"my", u"Burmese"},
    {u"yue", u"Cantonese"}, {u"ca", u"Catalan"},   {u"ceb", u"Cebuano"},
    {u"ny", u"Chichewa"},   {u"ff", u"Fulah"},     {u"gl", u"Galician"},
    {u"lg", u"Ganda"},      {u"ka", u"Georgian"},  {u"gu", u"Gujarati"},
    {u"ha", u"Hausa"},      {u"is", u"Icelandic"}, {u"ig", u"Igbo"},
    {u"ga", u"Irish"},      {u"jv", u"Javanese"},  {u"kea", u"Kabuverdianu"},
    {u"kn", u"Kannada"},    {u"kk", u"Kazakh"},    {u"km", u"Khmer"},
    {u"ku", u"Kurdish"},    {u"ky", u"Kyrgyz"},    {u"lo", u"Lao"},
    {u"ln", u"Lingala"},    {u"luo", u"Luo"},      {u"lb", u"Luxembourgish"},
    {u"mk", u"Macedonian"}, {u"ms", u"Malay"},     {u"ml", u"Malayalam"},
    {u"mt", u"Maltese"},    {u"mi", u"Māori"},     {u"mr", u"Marathi"},
    {u"mn", u"Mongolian"},  {u"ne", u"Nepali"},    {u"nso", u"Northern Sotho"},
    {u"oc", u"Occitan"},    {u"or", u"Odia"},      {u"ps", u"Pashto"},
    {u"fa", u"Persian"},    {u"pa", u"Punjabi"},   {u"sn", u"Shona"},
    {u"sd", u"Sindhi"},     {u"si", u"Sinhala"},   {u"so", u"Somali"},
    {u"ta", u"Tamil"},      {u"tg", u"Tajik"},     {u"te", u"Telugu"},
    {u"umb", u"Umbundu"},   {u"ur", u"Urdu"},      {u"uz", u"Uzbek"},
    {u"cy", u"Welsh"},      {u"wo", u"Wolof"},     {u"xh", u"Xhosa"},
    {u"zu", u"Zulu"},
}};

// Compares exactly, case included: "zh-hans" finds no row. An empty result means that the tag is
// not in the table, and callers test for that.
template <size_t N>
QString nameOf(const std::array<InputLanguages::Name, N>& rows, QStringView tag)
{
    for (const auto& row : rows) {
        if (row.tag == tag) {
            return row.name.toString();
        }
    }
    return {};
}

// Case and diacritics fall away: decompose, drop the combining marks, fold the case. No
// locale-specific rule applies, so "I" folds to "i" in every locale.
QString folded(const QString& text)
{
    // Decomposing comes first because "ñ" may be one character, which is no mark; split into "n"
    // and a tilde it loses the tilde, and "Español" becomes "espanol". Hangul syllables split into
    // their letters too, so the query "하" finds "한국어".
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    decomposed.removeIf([](QChar c) { return c.isMark(); });
    return decomposed.toCaseFolded();
}

// ICU's name of a language tag in a display locale; an empty text when ICU has no name for it (no
// made-up name from the code itself).
class DisplayNames
{
public:
    static QString of(const QString& tag, const QString& displayLocale)
    {
        const icu::LocaleDisplayNames* names = forLocale(displayLocale);
        if (!names) {
            return {};
        }
        icu::UnicodeString result;
        // ICU's locale IDs join their parts with an underscore, so "zh-Hans" is asked for as
        // "zh_Hans". The copy of the tag is needed because replace() changes the string it is
        // called on.
        names->localeDisplayName(QString(tag).replace(u'-', u'_').toStdString().c_str(), result);
        if (result.isBogus() || result.isEmpty()) {
            return {};
        }
        // Both sides hold UTF-16, so the units are taken over as they are. The length is passed
        // because ICU's buffer need not end in a zero, and the text is copied before the local
        // result goes away.
        return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
    }

private:
    // One instance per display locale, made on first use and kept: making one loads locale data.
    static const icu::LocaleDisplayNames* forLocale(const QString& displayLocale)
    {
        static QMutex mutex;
        static std::map<std::string, std::unique_ptr<icu::LocaleDisplayNames>> instances;
        const std::string id = displayLocale.toStdString();
        // Held over both the search and the creation, so two threads asking for a new locale make
        // one instance between them. The pointer returned outlives the lock, as no entry is ever
        // removed or replaced.
        QMutexLocker lock(&mutex);
        auto found = instances.find(id);
        if (found == instances.end()) {
            // Without this ICU answers an unknown language with its code, and the check for an
            // empty result in of() would not catch it.
            UDisplayContext contexts[] = {UDISPCTX_NO_SUBSTITUTE};
            std::unique_ptr<icu::LocaleDisplayNames> names(
                icu::LocaleDisplayNames::createInstance(icu::Locale(id.c_str()), contexts, 1));
            // A null instance is stored as well: creation is not tried again for that locale, and
            // of() gives an empty text for it each time.
            found = instances.emplace(id, std::move(names)).first;
        }
        return found->second.get();
    }
};

} // namespace

// The span points at constant data that lives as long as the program, so callers may keep it.
std::span<const InputLanguages::Name> InputLanguages::nativeNames()
{
    return nativeNameRows;
}

std::span<const InputLanguages::Name> InputLanguages::englishNames()
{
    return englishNameRows;
}

QString InputLanguages::displayName(const std::optional<QString>& tag)
{
    if (!tag) {
        return InputTargetLanguages::originalLanguage();
    }
    // Only the catalogue lookup uses the service spelling: "zh-Hans" is looked up there as "zh".
    // The native table below is asked with the tag as it came in, because its rows use the
    // interface spelling.
    const QString code = serviceTag(*tag);
    for (const auto& language : InputTargetLanguages::all()) {
        if (language.code == code) {
            return language.name;
        }
    }
    const QString native = nameOf(nativeNameRows, *tag);
    return native.isEmpty() ? *tag : native;
}

QStringList InputLanguages::interfaceTags()
{
    QStringList tags;
    for (const auto& language : InputTargetLanguages::all()) {
        tags.append(interfaceTag(language.code));
    }
    return tags;
}

bool InputLanguages::matches(const QString& tag, const QString& query)
{
    // The query is folded the same way as the candidates below; otherwise "ESPAÑOL" would not find
    // "Español". A query of nothing but combining marks folds to nothing and counts as blank.
    const QString needle = folded(query.trimmed());
    if (needle.isEmpty()) {
        return true;
    }
    // The names missing from a table or from ICU are empty here and skipped below. The locale is
    // read on every call, so a changed default locale counts from the next search on.
    const QString candidates[] = {
        tag,
        nameOf(nativeNameRows, tag),
        nameOf(englishNameRows, tag),
        DisplayNames::of(tag, QLocale().name()),
        DisplayNames::of(tag, QStringLiteral("en")),
    };
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && folded(candidate).contains(needle)) {
            return true;
        }
    }
    return false;
}

// Has to stay the exact reverse of interfaceTag: a tag offered by interfaceTags() is turned back
// here when displayName looks for it in the catalogue. "zh-Hant" passes unchanged, as only the
// whole tag is compared.
QString InputLanguages::serviceTag(const QString& interfaceTag)
{
    if (interfaceTag == u"zh-Hans") {
        return QStringLiteral("zh");
    }
    if (interfaceTag == u"he") {
        return QStringLiteral("iw");
    }
    return interfaceTag;
}

QString InputLanguages::interfaceTag(const QString& serviceTag)
{
    if (serviceTag == u"zh") {
        return QStringLiteral("zh-Hans");
    }
    if (serviceTag == u"iw") {
        return QStringLiteral("he");
    }
    return serviceTag;
}
