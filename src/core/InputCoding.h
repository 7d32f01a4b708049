#pragma once

#include <QString>
#include <QStringView>

class InputEncoder;
class InputDecoder;

// The one JSON convention of the voice-input core: snake_case keys written in sorted order without
// white space, dates as seconds since 1970. Stateless; every call makes a new coder.
class InputCoding
{
public:
    InputCoding() = delete;

    // Declared here, defined with the coders (include core/InputEncoder.h or core/InputDecoder.h).
    static InputEncoder makeEncoder();
    static InputDecoder makeDecoder();

    // clientRequestId -> client_request_id, requestID -> request_id. A new word begins at an
    // upper-case letter that does not follow another one, and inside a run of upper-case letters at
    // its last letter when a lower-case letter follows. Leading and trailing underscores are kept.
    static QString snakeCase(QStringView codingName);
    // The same written to `out`, which has room for twice the name's length; returns its length.
    static qsizetype snakeCase(QStringView codingName, char16_t* out);

    // client_request_id -> clientRequestId, request_id -> requestId. A key without "_" is kept as it
    // is; otherwise the first part is lower-cased and each later part capitalised.
    static QString camelCase(QStringView key);
};
