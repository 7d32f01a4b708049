#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Media files made by ffmpeg's test sources while the tests run (never committed).

// Runs ffmpeg with `arguments` (after the common quiet, overwrite flags); true when it succeeded
// within the time limit.
inline bool runFfmpeg(const QStringList& arguments, int timeoutMilliseconds = 60000)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return ffmpeg.waitForFinished(timeoutMilliseconds) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

// A Matroska file of `seconds`: testsrc video 160x120 at 25 frames/s, a 440 Hz tone in AAC (English)
// and an 880 Hz tone in Opus (German).
inline bool makeTwoToneVideo(const QString& path, int seconds = 3)
{
    const QString duration = QString::number(seconds);
    return runFfmpeg({QStringLiteral("-f"),
                      QStringLiteral("lavfi"),
                      QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=160x120:rate=25"),
                      QStringLiteral("-f"),
                      QStringLiteral("lavfi"),
                      QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:sample_rate=48000"),
                      QStringLiteral("-f"),
                      QStringLiteral("lavfi"),
                      QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=880:sample_rate=48000"),
                      QStringLiteral("-t"),
                      duration,
                      QStringLiteral("-map"),
                      QStringLiteral("0"),
                      QStringLiteral("-map"),
                      QStringLiteral("1"),
                      QStringLiteral("-map"),
                      QStringLiteral("2"),
                      QStringLiteral("-c:v"),
                      QStringLiteral("libx264"),
                      QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"),
                      QStringLiteral("-c:a:0"),
                      QStringLiteral("aac"),
                      QStringLiteral("-c:a:1"),
                      QStringLiteral("libopus"),
                      QStringLiteral("-metadata:s:a:0"),
                      QStringLiteral("language=eng"),
                      QStringLiteral("-metadata:s:a:1"),
                      QStringLiteral("language=deu"),
                      path});
}
