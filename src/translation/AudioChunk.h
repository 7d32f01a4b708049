#pragma once

#include <QByteArray>

// A piece of a file's audio as the media kit extracted it: the PCM, and the time span it really
// covers in the file (which may start later or be shorter than asked, at the ends of the audio).
struct AudioChunk
{
    QByteArray data;
    // Seconds from the start of the file.
    double startTime = 0;
    double duration = 0;
};
