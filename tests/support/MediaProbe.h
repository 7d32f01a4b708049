#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// What ffprobe reads from the first audio stream of a media file: codec_name, profile,
// sample_rate, channels, bit_rate and duration, by those names. Empty when ffprobe cannot read it.
inline QMap<QString, QString> probeAudioStream(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name,profile,sample_rate,channels,bit_rate,duration"),
                 QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    QMap<QString, QString> fields;
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        return fields;
    }
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0) {
            fields.insert(line.left(equals), line.mid(equals + 1).trimmed());
        }
    }
    return fields;
}

// Decodes the whole file with ffmpeg and reports whether every packet decoded without an error.
inline bool decodesCleanly(const QString& path)
{
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-xerror"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    return decode.waitForFinished(60000) && decode.exitStatus() == QProcess::NormalExit && decode.exitCode() == 0 &&
           decode.readAllStandardError().trimmed().isEmpty();
}
