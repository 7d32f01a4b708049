/*
 * Joins the JSON job and the recording into one upload body and derives the content type from the
 * same boundary value, so that the header and the delimiters in the body agree.
 */
#include "service/InputMultipartBody.h"
#include "core/UuidText.h"

InputMultipartBody InputMultipartBody::make(const QByteArray& requestJson, const QByteArray& audio,
                                            const QUuid& boundaryId)
{
    InputMultipartBody multipart;
    multipart.boundary = "Wrenik-" + UuidText::format(boundaryId).toLatin1();

    const QByteArray requestHead = "Content-Disposition: form-data; name=\"request\"\r\n"
                                   "Content-Type: application/json\r\n"
                                   "\r\n";
    const QByteArray audioHead = QByteArray("Content-Disposition: form-data; name=\"audio\"; filename=\"") +
                                 audioFileName +
                                 "\"\r\n"
                                 "Content-Type: audio/mp4\r\n"
                                 "\r\n";

    QByteArray& body = multipart.body;
    // The delimiter lines add 4, 6 and 8 bytes around the three boundaries, 18 in all, so the 24
    // leaves a little room and the recording is appended without growing the buffer again.
    body.reserve(requestJson.size() + audio.size() + requestHead.size() + audioHead.size() +
                 3 * multipart.boundary.size() + 24);
    body += "--" + multipart.boundary + "\r\n";
    body += requestHead;
    body += requestJson;
    body += "\r\n--" + multipart.boundary + "\r\n";
    body += audioHead;
    body += audio;
    body += "\r\n--" + multipart.boundary + "--\r\n";

    multipart.contentType = "multipart/form-data; boundary=" + multipart.boundary;
    return multipart;
}
