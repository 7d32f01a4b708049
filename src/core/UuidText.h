#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// UUIDs as text. The one reading of a UUID given by the service, a stored file or another process:
// the 36-character 8-4-4-4-12 form in either case, and nothing else (no braces, no other lengths).
// The one writing of a UUID that the service, the store or the other process reads: that form in
// upper case.
class UuidText
{
public:
    UuidText() = delete;

    static std::optional<QUuid> parse(QStringView text);
    // The same form in UTF-8 (or any ASCII text).
    static std::optional<QUuid> parse(QByteArrayView text);
    // "0F8FAD5B-D9CB-469F-A165-70867728950E"
    static QString format(const QUuid& uuid);
    // The 36 characters of format() written to `out`.
    static void write(const QUuid& uuid, char16_t* out);
    static void write(const QUuid& uuid, char* out);
};
