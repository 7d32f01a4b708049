#include "ui/translation/NaturalWritingDirection.h"

#include <QHash>
#include <QLocale>

#include <cld2/internal/lang_script.h>
#include <cld2/public/compact_lang_det.h>
#include <unicode/uloc.h>

namespace {

// Transcripts grow without end; the answers kept are bounded so that a long session does not keep
// every line it ever showed.
constexpr qsizetype keptTexts = 8192;

// The direction of the strongly directional characters in the majority (right to left or not); none
// when there is none or there are as many of each.
std::optional<bool> majorityDirection(const QString& text)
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

// Whether a language is written right to left.
bool isRightToLeft(const QString& language)
{
    // ICU reads locale ids with underscores; interface languages come as BCP 47 tags.
    const QByteArray name = QString(language).replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    return uloc_isRightToLeft(name.constData());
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

NaturalWritingDirection::NaturalWritingDirection(std::optional<QString> preferredLanguage, Detector detect)
    : m_preferred(std::move(preferredLanguage)), m_detect(std::move(detect))
{
}

NaturalWritingDirection& NaturalWritingDirection::shared()
{
    static NaturalWritingDirection directions;
    return directions;
}

Qt::LayoutDirection NaturalWritingDirection::of(const QString& text)
{
    auto kept = m_examined.constFind(text);
    if (kept == m_examined.cend()) {
        if (m_examined.size() >= keptTexts) {
            m_examined.clear();
        }
        const std::optional<QString> language = m_detect(text);
        kept =
            m_examined.insert(text, language ? std::optional<bool>(isRightToLeft(*language)) : majorityDirection(text));
    }
    const bool rightToLeft = kept->has_value() ? **kept : isRightToLeft(preferredLanguage());
    return rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

QString NaturalWritingDirection::preferredLanguage() const
{
    if (m_preferred) {
        return *m_preferred;
    }
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QStringLiteral("en") : languages.first();
}
