#pragma once

#include "translation/FilePanels.h"
#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A transcript written out as a SubRip subtitle file or as plain text: the texts of both formats, the
// save panel's proposal, and the whole export from the panel to the written file.
class TranscriptExport
{
public:
    TranscriptExport() = delete;

    enum class Format
    {
        srt,
        plainText,
    };

    // What is exported: the transcript's lines, the display settings stored for its mode (none when
    // the mode has none) and the content its mode shows.
    struct Request
    {
        Format format = Format::srt;
        QList<TranslationLine> lines;
        std::optional<TranslationDisplaySettings> storedSettings;
        TranslationDisplaySettings::Content content = TranslationDisplaySettings::Content::bilingual;
    };

    // "HH:MM:SS,mmm" of a time in milliseconds; a negative time is 0; hours are not wrapped.
    static QString srtTimestamp(qint64 milliseconds);
    // The cue at a zero-based position: its number, its times, its text, each ending with a newline.
    static QString srtCue(qsizetype position, const TranslationLine& line, bool bilingual);
    // The cues of the final lines sorted by start (equal starts keep their order), one empty line
    // between cues; empty without final lines.
    static QString srtExportText(const QList<TranslationLine>& lines, bool bilingual);
    // One block per final line in transcript order, blocks apart by one empty line, no newline at the end.
    static QString plainText(const QList<TranslationLine>& lines, bool bilingual);

    // The lines as exported: for a mode whose stored content is `original`, each line's original moves
    // into its translation (the text shown alone) and its original becomes empty.
    static QList<TranslationLine> exportedLines(const QList<TranslationLine>& lines,
                                                const std::optional<TranslationDisplaySettings>& storedSettings);
    // The text of the request's format.
    static QString text(const Request& request);

    // "Quibrel.srt" or "Quibrel.txt", and "*.srt" or "*.txt".
    static QString proposedName(Format format);
    static QString nameFilter(Format format);

    // Writes the text as UTF-8 to the file, atomically, on a worker; false when it could not.
    static QCoro::Task<bool> write(QString path, QString text);

    // "Unable to export. Choose another location and try again.", in the current locale.
    static QString failureMessage();

    // The export of the request: nothing (false) when there are no lines; otherwise shows the save
    // panel and returns true. `finished` runs on the UI thread once the panel is answered and the file
    // written, with the failure message when the write failed; a cancelled panel writes nothing and
    // gives no message.
    static bool begin(FilePanels& panels, const Request& request,
                      std::function<void(std::optional<QString> failure)> finished);
};
