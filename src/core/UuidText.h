#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// The one reading of a UUID given as text by the service, a stored file or another process: the
// 36-character 8-4-4-4-12 form in either case, and nothing else (no braces, no other lengths).
class UuidText
{
public:
    UuidText() = delete;

    static std::optional<QUuid> parse(QStringView text);
};
