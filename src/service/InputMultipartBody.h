#pragma once

#include <QByteArray>
#include <QUuid>

// The form body of a voice-input upload with its recording: a "request" part with the job as JSON,
// then an "audio" part with the recorded file, between boundaries made from a random UUID.
struct InputMultipartBody
{
    static constexpr char audioFileName[] = "capture.m4a";

    QByteArray boundary;
    QByteArray body;
    // "multipart/form-data; boundary=" followed by the boundary.
    QByteArray contentType;

    // The boundary is "Wrenik-" followed by `boundaryId` in upper-case text.
    static InputMultipartBody make(const QByteArray& requestJson, const QByteArray& audio,
                                   const QUuid& boundaryId = QUuid::createUuid());
};
