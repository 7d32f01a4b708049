/*
 * Pairs a fixed table of language codes with names in the interface language. The rows hold plain
 * English names that are marked for translation but not translated; catalog() does that on each
 * call, reading every name through the table that bundle() gives it. bundle() first narrows the
 * preference list to one localization with localization(), then asks the core's InputTextBundle
 * for that table. all() and originalLanguage() enter the same path with
 * applicationLocalizations(), so under one locale their texts come from the same table. Nothing is
 * cached here, so a changed locale shows at the next call.
 */
#include "core/InputTargetLanguages.h"

#include "core/InputStrings.h"

#include <array>

namespace {

// One catalogue entry as two pointers to string literals. Plain pointers let the whole table be a
// compile-time constant with nothing to construct or free at run time.
struct Row
{
    // Must stay ASCII, because catalog() converts it with fromLatin1(), which would garble a
    // multi-byte character.
    const char* code;
    // Serves both as the lookup key and as the text shown when no translation is found. Rewording
    // it here without the same change in the translation tables makes the name fall back to
    // English. It is read as UTF-8, which "Māori" needs.
    const char* englishName;
};

// Hebrew is "iw" and Simplified Chinese "zh" as the service spells them; regional variants have
// rows of their own.
constexpr std::array<Row, 109> rows{{
    {"en", QT_TRANSLATE_NOOP("VoiceInputCore", "English")},
    {"zh", QT_TRANSLATE_NOOP("VoiceInputCore", "Simplified Chinese")},
    {"zh-Hant", QT_TRANSLATE_NOOP("VoiceInputCore", "Traditional Chinese")},
    {"yue", QT_TRANSLATE_NOOP("VoiceInputCore", "Cantonese")},
    {"ja", QT_TRANSLATE_NOOP("VoiceInputCore", "Japanese")},
    {"ko", QT_TRANSLATE_NOOP("VoiceInputCore", "Korean")},
    {"vi", QT_TRANSLATE_NOOP("VoiceInputCore", "Vietnamese")},
    {"tl", QT_TRANSLATE_NOOP("VoiceInputCore", "Tagalog")},
    {"de", QT_TRANSLATE_NOOP("VoiceInputCore", "German")},
    {"fr", QT_TRANSLATE_NOOP("VoiceInputCore", "French")},
    {"fr-CA", QT_TRANSLATE_NOOP("VoiceInputCore", "French (Canada)")},
    {"ru", QT_TRANSLATE_NOOP("VoiceInputCore", "Russian")},
    {"it", QT_TRANSLATE_NOOP("VoiceInputCore", "Italian")},
    {"es", QT_TRANSLATE_NOOP("VoiceInputCore", "Spanish")},
    {"es-419", QT_TRANSLATE_NOOP("VoiceInputCore", "Spanish (Latin America)")},
    {"es-US", QT_TRANSLATE_NOOP("VoiceInputCore", "Spanish (United States)")},
    {"en-GB", QT_TRANSLATE_NOOP("VoiceInputCore", "English (UK)")},
    {"en-AU", QT_TRANSLATE_NOOP("VoiceInputCore", "English (Australia)")},
    {"en-IN", QT_TRANSLATE_NOOP("VoiceInputCore", "English (India)")},
    {"pt", QT_TRANSLATE_NOOP("VoiceInputCore", "Portuguese")},
    {"pt-BR", QT_TRANSLATE_NOOP("VoiceInputCore", "Portuguese (Brazil)")},
    {"pt-PT", QT_TRANSLATE_NOOP("VoiceInputCore", "Portuguese (Portugal)")},
    {"ar", QT_TRANSLATE_NOOP("VoiceInputCore", "Arabic")},
    {"bg", QT_TRANSLATE_NOOP("VoiceInputCore", "Bulgarian")},
    {"bn", QT_TRANSLATE_NOOP("VoiceInputCore", "Bengali")},
    {"cs", QT_TRANSLATE_NOOP("VoiceInputCore", "Czech")},
    {"da", QT_TRANSLATE_NOOP("VoiceInputCore", "Danish")},
    {"el", QT_TRANSLATE_NOOP("VoiceInputCore", "Greek")},
    {"et", QT_TRANSLATE_NOOP("VoiceInputCore", "Estonian")},
    {"fi", QT_TRANSLATE_NOOP("VoiceInputCore", "Finnish")},
    {"hi", QT_TRANSLATE_NOOP("VoiceInputCore", "Hindi")},
    {"hr", QT_TRANSLATE_NOOP("VoiceInputCore", "Croatian")},
    {"hu", QT_TRANSLATE_NOOP("VoiceInputCore", "Hungarian")},
    {"id", QT_TRANSLATE_NOOP("VoiceInputCore", "Indonesian")},
    {"iw", QT_TRANSLATE_NOOP("VoiceInputCore", "Hebrew")},
    {"lt", QT_TRANSLATE_NOOP("VoiceInputCore", "Lithuanian")},
    {"lv", QT_TRANSLATE_NOOP("VoiceInputCore", "Latvian")},
    {"nl", QT_TRANSLATE_NOOP("VoiceInputCore", "Dutch")},
    {"no", QT_TRANSLATE_NOOP("VoiceInputCore", "Norwegian")},
    {"pl", QT_TRANSLATE_NOOP("VoiceInputCore", "Polish")},
    {"ro", QT_TRANSLATE_NOOP("VoiceInputCore", "Romanian")},
    {"sk", QT_TRANSLATE_NOOP("VoiceInputCore", "Slovak")},
    {"sl", QT_TRANSLATE_NOOP("VoiceInputCore", "Slovenian")},
    {"sr", QT_TRANSLATE_NOOP("VoiceInputCore", "Serbian")},
    {"sv", QT_TRANSLATE_NOOP("VoiceInputCore", "Swedish")},
    {"sw", QT_TRANSLATE_NOOP("VoiceInputCore", "Swahili")},
    {"th", QT_TRANSLATE_NOOP("VoiceInputCore", "Thai")},
    {"tr", QT_TRANSLATE_NOOP("VoiceInputCore", "Turkish")},
    {"uk", QT_TRANSLATE_NOOP("VoiceInputCore", "Ukrainian")},
    {"af", QT_TRANSLATE_NOOP("VoiceInputCore", "Afrikaans")},
    {"am", QT_TRANSLATE_NOOP("VoiceInputCore", "Amharic")},
    {"hy", QT_TRANSLATE_NOOP("VoiceInputCore", "Armenian")},
    {"as", QT_TRANSLATE_NOOP("VoiceInputCore", "Assamese")},
    {"ast", QT_TRANSLATE_NOOP("VoiceInputCore", "Asturian")},
    {"az", QT_TRANSLATE_NOOP("VoiceInputCore", "Azerbaijani")},
    {"be", QT_TRANSLATE_NOOP("VoiceInputCore", "Belarusian")},
    {"bs", QT_TRANSLATE_NOOP("VoiceInputCore", "Bosnian")},
    {"my", QT_TRANSLATE_NOOP("VoiceInputCore", "Burmese")},
    {"ca", QT_TRANSLATE_NOOP("VoiceInputCore", "Catalan")},
    {"ceb", QT_TRANSLATE_NOOP("VoiceInputCore", "Cebuano")},
    {"ny", QT_TRANSLATE_NOOP("VoiceInputCore", "Chichewa")},
    {"ff", QT_TRANSLATE_NOOP("VoiceInputCore", "Fulah")},
    {"gl", QT_TRANSLATE_NOOP("VoiceInputCore", "Galician")},
    {"lg", QT_TRANSLATE_NOOP("VoiceInputCore", "Ganda")},
    {"ka", QT_TRANSLATE_NOOP("VoiceInputCore", "Georgian")},
    {"gu", QT_TRANSLATE_NOOP("VoiceInputCore", "Gujarati")},
    {"ha", QT_TRANSLATE_NOOP("VoiceInputCore", "Hausa")},
    {"is", QT_TRANSLATE_NOOP("VoiceInputCore", "Icelandic")},
    {"ig", QT_TRANSLATE_NOOP("VoiceInputCore", "Igbo")},
    {"ga", QT_TRANSLATE_NOOP("VoiceInputCore", "Irish")},
    {"jv", QT_TRANSLATE_NOOP("VoiceInputCore", "Javanese")},
    {"kea", QT_TRANSLATE_NOOP("VoiceInputCore", "Kabuverdianu")},
    {"kn", QT_TRANSLATE_NOOP("VoiceInputCore", "Kannada")},
    {"kk", QT_TRANSLATE_NOOP("VoiceInputCore", "Kazakh")},
    {"km", QT_TRANSLATE_NOOP("VoiceInputCore", "Khmer")},
    {"ku", QT_TRANSLATE_NOOP("VoiceInputCore", "Kurdish")},
    {"ky", QT_TRANSLATE_NOOP("VoiceInputCore", "Kyrgyz")},
    {"lo", QT_TRANSLATE_NOOP("VoiceInputCore", "Lao")},
    {"ln", QT_TRANSLATE_NOOP("VoiceInputCore", "Lingala")},
    {"luo", QT_TRANSLATE_NOOP("VoiceInputCore", "Luo")},
    {"lb", QT_TRANSLATE_NOOP("VoiceInputCore", "Luxembourgish")},
    {"mk", QT_TRANSLATE_NOOP("VoiceInputCore", "Macedonian")},
    {"ms", QT_TRANSLATE_NOOP("VoiceInputCore", "Malay")},
    {"ml", QT_TRANSLATE_NOOP("VoiceInputCore", "Malayalam")},
    {"mt", QT_TRANSLATE_NOOP("VoiceInputCore", "Maltese")},
    {"mi", QT_TRANSLATE_NOOP("VoiceInputCore", "Māori")},
    {"mr", QT_TRANSLATE_NOOP("VoiceInputCore", "Marathi")},
    {"mn", QT_TRANSLATE_NOOP("VoiceInputCore", "Mongolian")},
    {"ne", QT_TRANSLATE_NOOP("VoiceInputCore", "Nepali")},
    {"nso", QT_TRANSLATE_NOOP("VoiceInputCore", "Northern Sotho")},
    {"oc", QT_TRANSLATE_NOOP("VoiceInputCore", "Occitan")},
    {"or", QT_TRANSLATE_NOOP("VoiceInputCore", "Odia")},
    {"ps", QT_TRANSLATE_NOOP("VoiceInputCore", "Pashto")},
    {"fa", QT_TRANSLATE_NOOP("VoiceInputCore", "Persian")},
    {"pa", QT_TRANSLATE_NOOP("VoiceInputCore", "Punjabi")},
    {"sn", QT_TRANSLATE_NOOP("VoiceInputCore", "Shona")},
    {"sd", QT_TRANSLATE_NOOP("VoiceInputCore", "Sindhi")},
    {"si", QT_TRANSLATE_NOOP("VoiceInputCore", "Sinhala")},
    {"so", QT_TRANSLATE_NOOP("VoiceInputCore", "Somali")},
    {"ta", QT_TRANSLATE_NOOP("VoiceInputCore", "Tamil")},
    {"tg", QT_TRANSLATE_NOOP("VoiceInputCore", "Tajik")},
    {"te", QT_TRANSLATE_NOOP("VoiceInputCore", "Telugu")},
    {"umb", QT_TRANSLATE_NOOP("VoiceInputCore", "Umbundu")},
    {"ur", QT_TRANSLATE_NOOP("VoiceInputCore", "Urdu")},
    {"uz", QT_TRANSLATE_NOOP("VoiceInputCore", "Uzbek")},
    {"cy", QT_TRANSLATE_NOOP("VoiceInputCore", "Welsh")},
    {"wo", QT_TRANSLATE_NOOP("VoiceInputCore", "Wolof")},
    {"xh", QT_TRANSLATE_NOOP("VoiceInputCore", "Xhosa")},
    {"zu", QT_TRANSLATE_NOOP("VoiceInputCore", "Zulu")},
}};

} // namespace

// Keeps the order of the rows and drops none: a name without a translation still gets its entry,
// with the English wording in place of the translated one.
QList<InputTargetLanguages::Language> InputTargetLanguages::catalog(const QStringList& preferences)
{
    // Chosen once before the loop, so the matching of preferences against localizations is not
    // repeated for each of the 109 rows. If the chosen localization is not carried, the table has
    // an empty localization and each lookup follows the current locale instead.
    const InputTextBundle::Table table = bundle(preferences);
    QList<Language> languages;
    // Makes room for all rows at once, so the appends below do not regrow the list. The cast is
    // there because std::array counts in an unsigned type and QList in a signed one.
    languages.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& row : rows) {
        // The code is passed on exactly as the row spells it, "iw" for Hebrew included; the name
        // alone goes through the translation table.
        languages.append({QString::fromLatin1(row.code), table.text(row.englishName)});
    }
    return languages;
}

// The preference list handed on has a single entry, the localization already picked for the user,
// so catalog() matches that one tag and not the user's full list of languages.
QList<InputTargetLanguages::Language> InputTargetLanguages::all()
{
    return catalog(applicationLocalizations());
}

QString InputTargetLanguages::originalLanguage()
{
    // QT_TRANSLATE_NOOP only marks the literal for Qt's extraction tool and yields it unchanged;
    // text() does the translating at run time. The context named here has to equal
    // InputTextBundle::context, since the core bundle looks its keys up under that one.
    return bundle(applicationLocalizations()).text(QT_TRANSLATE_NOOP("VoiceInputCore", "Original language"));
}

// The answer is never empty, but it can be "en" even when the core carries no English table,
// because that is a fixed fallback. Test with hasLocalization() before relying on a table being
// there; bundle() leaves that to table().
QString InputTargetLanguages::localization(const QStringList& preferences)
{
    return InputTextBundle::core().localizationFor(preferences);
}

// The returned Table points to the core bundle and does not own it. That bundle is a static
// object, so the Table can be kept after the call.
InputTextBundle::Table InputTargetLanguages::bundle(const QStringList& preferences)
{
    return InputTextBundle::core().table(localization(preferences));
}

// Holds exactly one entry in every case, as localizationFor() supplies "en" when nothing matches.
// It reads the current locale on each call.
QStringList InputTargetLanguages::applicationLocalizations()
{
    return {InputTextBundle::core().localizationFor(InputTextBundle::preferredLanguages())};
}

// Takes the text from InputStrings and not through bundle(), so no preference list plays a part in
// the choice made here.
QString InputTargetLanguages::done()
{
    return InputStrings::done();
}

// Forwards to InputStrings in the same way as done().
QString InputTargetLanguages::tapToSpeak()
{
    return InputStrings::tapToSpeak();
}
