/*
 * Keeps dictation totals and converts them to and from JSON. Recording a text counts its words
 * with ICU's word boundaries and, if the count and duration qualify, raises all three totals
 * together. Decoding is all or nothing: it fills a fresh value and returns it only once every
 * member has been read.
 */
#include "dictation/InputProductivity.h"

#include "core/InputDecoder.h"
#include "core/InputDecodingError.h"
#include "core/InputJsonCoding.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double typingWordsPerMinute = 40.0;

bool hasAlphanumeric(const UChar* text, int32_t start, int32_t end)
{
    constexpr uint32_t alphanumeric = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    // U16_NEXT moves the index itself, by two units for a surrogate pair, so the loop has no step
    // of its own.
    for (int32_t i = start; i < end;) {
        UChar32 scalar = 0;
        U16_NEXT(text, i, end, scalar);
        if ((U_GET_GC_MASK(scalar) & alphanumeric) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int InputProductivity::countWords(const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    // ICU takes a 32-bit length, so a longer text is counted only up to that limit.
    const auto length = static_cast<int32_t>(std::min<qsizetype>(text.size(), INT32_MAX));
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)> iterator(
        ubrk_open(UBRK_WORD, "", units, length, &status), &ubrk_close);
    if (U_FAILURE(status) || !iterator) {
        return 0;
    }
    int count = 0;
    int32_t start = ubrk_first(iterator.get());
    // Each segment lies between two neighbouring boundaries: "Hi, you" splits into "Hi", ",", " "
    // and "you", which counts 2.
    for (int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE; start = end, end = ubrk_next(iterator.get())) {
        if (hasAlphanumeric(units, start, end)) {
            ++count;
        }
    }
    return count;
}

int InputProductivity::record(const QString& text, double durationSeconds)
{
    const int count = countWords(text);
    // NaN would pass the comparison with zero, so finiteness is tested separately; one such value
    // would spoil the running sum for good.
    if (count == 0 || !std::isfinite(durationSeconds) || durationSeconds < 0) {
        return count;
    }
    words += count;
    sessions += 1;
    // 20 words take 30 seconds to type, so a 12-second dictation saves 18 and a 45-second one
    // saves 0.
    const double typingSeconds = count / typingWordsPerMinute * 60.0;
    secondsSaved += std::max(0.0, typingSeconds - durationSeconds);
    return count;
}

QByteArray InputProductivity::encode() const
{
    QJsonObject object;
    object.insert(QStringLiteral("words"), words);
    object.insert(QStringLiteral("sessions"), sessions);
    object.insert(QStringLiteral("secondsSaved"), secondsSaved);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<InputProductivity> InputProductivity::decode(const QByteArray& data)
{
    try {
        const QJsonValue json = InputDecoder::parse(data);
        if (!json.isObject()) {
            return std::nullopt;
        }
        const QJsonObject object = json.toObject();
        // A missing member rejects the whole object instead of passing for a total of zero.
        for (const char* key : {"words", "sessions", "secondsSaved"}) {
            if (!object.contains(QLatin1String(key))) {
                return std::nullopt;
            }
        }
        const InputDecoder decoder = InputCoding::makeDecoder();
        InputProductivity productivity;
        productivity.words = decoder.decodeValue<qint64>(object.value(QLatin1String("words")));
        productivity.sessions = decoder.decodeValue<qint64>(object.value(QLatin1String("sessions")));
        productivity.secondsSaved = decoder.decodeValue<double>(object.value(QLatin1String("secondsSaved")));
        return productivity;
    } catch (const InputDecodingError&) {
        return std::nullopt;
    }
}
