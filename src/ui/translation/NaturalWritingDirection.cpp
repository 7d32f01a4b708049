#include "ui/translation/NaturalWritingDirection.h"

#include <QHash>
#include <QLocale>

#include <cld2/internal/lang_script.h>
#include <cld2/public/compact_lang_det.h>
#include <unicode/uloc.h>

namespace {

// What the examination of one text found: a direction of its own, or none (the preferred language
// decides, and that may change after the text was examined).
using Found = std::optional<bool>;

struct Examined
{
    QHash<QString, Found> rightToLeft;
    std::optional<QString> preferred;
    int runs = 0;
};

Examined& examined()
{
    static Examined state;
    return state;
}

// Transcripts grow without end; the answers kept are bounded so that a long session does not keep
// every line it ever showed.
constexpr qsizetype keptTexts = 8192;

// The direction of the strongly directional characters in the majority; none when there is none or
// there are as many of each.
Found majorityDirection(const QString& text)
{
    int rightToLeft = 0;
    int leftToRight = 0;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t code = it->unicode();
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            code = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        switch (QChar::direction(code)) {
        case QChar::DirL:
            ++leftToRight;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            ++rightToLeft;
            break;
        default:
            break;
        }
    }
    if (rightToLeft == leftToRight) {
        return std::nullopt;
    }
    return rightToLeft > leftToRight;
}

Found examine(const QString& text)
{
    ++examined().runs;
    if (const std::optional<QString> language = NaturalWritingDirection::dominantLanguage(text)) {
        return NaturalWritingDirection::isRightToLeft(*language);
    }
    return majorityDirection(text);
}

} // namespace

std::optional<QString> NaturalWritingDirection::dominantLanguage(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    CLD2::Language top[3];
    int percents[3];
    int textBytes = 0;
    bool reliable = false;
    // The extended summary answers "unknown" for text it cannot place, where the simple calls guess
    // English.
    const CLD2::Language language =
        CLD2::ExtDetectLanguageSummary(utf8.constData(), int(utf8.size()), true, top, percents, &textBytes, &reliable);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE) {
        return std::nullopt;
    }
    const QString code = QString::fromLatin1(CLD2::LanguageCode(language));
    if (code.isEmpty() || code == QLatin1String("un")) {
        return std::nullopt;
    }
    // The detector still writes Hebrew with its withdrawn code.
    return code == QLatin1String("iw") ? QStringLiteral("he") : code;
}

bool NaturalWritingDirection::isRightToLeft(const QString& language)
{
    // ICU reads locale ids with underscores; interface languages come as BCP 47 tags.
    const QByteArray name = QString(language).replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    return uloc_isRightToLeft(name.constData());
}

Qt::LayoutDirection NaturalWritingDirection::of(const QString& text)
{
    Examined& state = examined();
    auto kept = state.rightToLeft.constFind(text);
    if (kept == state.rightToLeft.cend()) {
        if (state.rightToLeft.size() >= keptTexts) {
            state.rightToLeft.clear();
        }
        kept = state.rightToLeft.insert(text, examine(text));
    }
    const bool rightToLeft = kept->has_value() ? **kept : isRightToLeft(preferredLanguage());
    return rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

void NaturalWritingDirection::setPreferredLanguage(std::optional<QString> language)
{
    examined().preferred = std::move(language);
}

QString NaturalWritingDirection::preferredLanguage()
{
    if (examined().preferred) {
        return *examined().preferred;
    }
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QStringLiteral("en") : languages.first();
}

int NaturalWritingDirection::examinations()
{
    return examined().runs;
}
