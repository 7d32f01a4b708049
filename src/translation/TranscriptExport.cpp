/*
 * Renders transcript lines as SubRip or plain text and saves the result where the user chooses.
 * begin() renders through text() before it opens the save panel; once a place is chosen,
 * finishExport() awaits write() and reports through the callback. text() lets exportedLines() put
 * the original in the translation's place when the stored settings ask for it, then picks the
 * format. Both formats leave out lines that are not final.
 */
#include "translation/TranscriptExport.h"

#include "core/Background.h"
#include "core/TranslationTexts.h"

#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

// The original and the translation, each only when it is not empty, one per line.
QString bilingualText(const TranslationLine& line)
{
    QStringList parts;
    if (!line.original.isEmpty()) {
        parts.append(line.original);
    }
    if (!line.translated.isEmpty()) {
        parts.append(line.translated);
    }
    return parts.join(u'\n');
}

// Outside bilingual mode only the translated field is read, which is why exportedLines() moves the
// original into it.
QString shownText(const TranslationLine& line, bool bilingual)
{
    return bilingual ? bilingualText(line) : line.translated;
}

QList<TranslationLine> finalLines(const QList<TranslationLine>& lines)
{
    QList<TranslationLine> result;
    std::copy_if(lines.cbegin(), lines.cend(), std::back_inserter(result),
                 [](const TranslationLine& line) { return line.final; });
    return result;
}

QString exportedText(TranscriptExport::Format format, const QList<TranslationLine>& lines, bool bilingual)
{
    switch (format) {
    case TranscriptExport::Format::srt:
        return TranscriptExport::srtExportText(lines, bilingual);
    case TranscriptExport::Format::plainText:
        return TranscriptExport::plainText(lines, bilingual);
    }
    Q_UNREACHABLE();
    return {};
}

QString extension(TranscriptExport::Format format)
{
    return format == TranscriptExport::Format::srt ? QStringLiteral("srt") : QStringLiteral("txt");
}

// Runs after the panel closed: writes the chosen file and reports how it went.
QCoro::Task<void> finishExport(QString path, QString text, std::function<void(std::optional<QString> failure)> finished)
{
    auto writing = TranscriptExport::write(std::move(path), std::move(text));
    const bool written = co_await writing;
    // An empty optional means there is nothing to report, which covers success here and a
    // dismissed panel in begin().
    finished(written ? std::nullopt : std::optional<QString>(TranscriptExport::failureMessage()));
}

} // namespace

// 3723045 ms becomes 01:02:03,045. Negative times count as 0, and hours are not wrapped: they
// simply grow wider than two digits from 100 on.
QString TranscriptExport::srtTimestamp(qint64 milliseconds)
{
    const qint64 t = std::max<qint64>(milliseconds, 0);
    const qint64 hours = t / 3'600'000;
    const qint64 minutes = (t / 60'000) % 60;
    const qint64 seconds = (t / 1000) % 60;
    const qint64 millis = t % 1000;
    return QStringLiteral("%1:%2:%3,%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

// Takes a zero-based position and numbers the cue from 1. The cue ends in one line break; the one
// srtExportText() joins with makes the blank line that separates cues.
QString TranscriptExport::srtCue(qsizetype position, const TranslationLine& line, bool bilingual)
{
    return QString::number(position + 1) + u'\n' + srtTimestamp(line.start) + QStringLiteral(" --> ") +
           srtTimestamp(line.end) + u'\n' + shownText(line, bilingual) + u'\n';
}

QString TranscriptExport::srtExportText(const QList<TranslationLine>& lines, bool bilingual)
{
    // Filtering and sorting come before numbering, so cue numbers have no gaps and follow time.
    // Final lines starting at 5000 and 1000 become cues 2 and 1; lines with equal starts keep
    // their given order.
    QList<TranslationLine> cues = finalLines(lines);
    std::stable_sort(cues.begin(), cues.end(),
                     [](const TranslationLine& a, const TranslationLine& b) { return a.start < b.start; });
    QStringList texts;
    texts.reserve(cues.size());
    for (qsizetype i = 0; i < cues.size(); ++i) {
        texts.append(srtCue(i, cues.at(i), bilingual));
    }
    return texts.join(u'\n');
}

// Keeps the order the lines came in, unlike the SubRip export, with a blank line between blocks.
QString TranscriptExport::plainText(const QList<TranslationLine>& lines, bool bilingual)
{
    QStringList blocks;
    for (const TranslationLine& line : lines) {
        if (line.final) {
            blocks.append(shownText(line, bilingual));
        }
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QList<TranslationLine> TranscriptExport::exportedLines(const QList<TranslationLine>& lines,
                                                       const std::optional<TranslationDisplaySettings>& storedSettings)
{
    if (!storedSettings || storedSettings->content != TranslationDisplaySettings::Content::original) {
        return lines;
    }
    // Changes a copy, so the caller's lines stay as they are. Clearing the original keeps a
    // bilingual export from printing the same text twice.
    QList<TranslationLine> result = lines;
    for (TranslationLine& line : result) {
        line.translated = line.original;
        line.original.clear();
    }
    return result;
}

QString TranscriptExport::text(const Request& request)
{
    const bool bilingual = request.content == TranslationDisplaySettings::Content::bilingual;
    return exportedText(request.format, exportedLines(request.lines, request.storedSettings), bilingual);
}

QString TranscriptExport::proposedName(Format format)
{
    return QStringLiteral("Quibrel.") + extension(format);
}

QString TranscriptExport::nameFilter(Format format)
{
    return QStringLiteral("*.") + extension(format);
}

QCoro::Task<bool> TranscriptExport::write(QString path, QString text)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file untouched.
    auto work = [path = std::move(path), text = std::move(text)] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        const QByteArray bytes = text.toUtf8();
        // Compared in UTF-8 bytes, not characters: "é" is one QChar but two bytes.
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    };
    auto writing = Background::run(std::move(work));
    co_return co_await writing;
}

QString TranscriptExport::failureMessage()
{
    return TranslationTexts::localized(
        QT_TRANSLATE_NOOP("Translation", "Unable to export. Choose another location and try again."));
}

// Returns false for an empty transcript, without opening a panel or calling finished. True means
// the panel was requested and the outcome comes through finished.
bool TranscriptExport::begin(FilePanels& panels, const Request& request,
                             std::function<void(std::optional<QString> failure)> finished)
{
    if (request.lines.isEmpty()) {
        return false;
    }
    FilePanels::SaveRequest panel{proposedName(request.format), nameFilter(request.format)};
    // The text is rendered now and stored in the callback, so the export matches the transcript at
    // this moment and the request need not outlive the call.
    auto completion = [exported = text(request), finished = std::move(finished)](std::optional<QUrl> chosen) {
        if (!chosen) {
            finished(std::nullopt);
            return;
        }
        // A location that is no local file cannot be written, like a folder without permission.
        auto exporting = finishExport(chosen->toLocalFile(), exported, finished);
        // Dropping a QCoro task does not cancel its coroutine. finishExport() took its arguments
        // by value, so it can finish after this callback is gone.
        Q_UNUSED(exporting);
    };
    panels.save(panel, std::move(completion));
    return true;
}
