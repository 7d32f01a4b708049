#pragma once

#include <QSize>
#include <QString>

#include <vector>

// One audio stream of a media file, as the media kit reads it.
struct MediaAudioStream
{
    // The stream's index in the file.
    int index = -1;
    // FFmpeg's codec name ("aac", "opus").
    QString codecName;
    QString language;
    QString title;
    int channels = 0;
    int sampleRate = 0;
    // A decoder for the stream exists, so its audio can be read.
    bool extractable = false;
};

// What the media kit reads from a media file before it is played or translated.
struct MediaInfo
{
    // Seconds; 0 when the file does not say.
    double duration = 0;
    bool hasVideo = false;
    // The coded size of the first video stream.
    QSize videoSize;
    // Degrees of the display matrix of the first video stream (0 when it has none).
    double rotation = 0;
    // Width of a sample over its height; 1 when the file does not say.
    double sampleAspectRatio = 1;
    // The stream index of the file's default audio stream; -1 when it has no audio.
    int defaultAudioStreamIndex = -1;
    // Every audio stream, in the file's order.
    std::vector<MediaAudioStream> audioStreams;
};
