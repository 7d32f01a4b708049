#pragma once

#include <QString>

#include <optional>

class InputJsonReader;
class InputJsonWriter;

// What language the finished text is in: kind "preserve" keeps the spoken language, kind "target"
// translates into `tag`.
struct OutputLanguage
{
    QString kind = QStringLiteral("preserve");
    std::optional<QString> tag;

    static OutputLanguage preserveKind() { return {}; }
    static OutputLanguage target(QString tag) { return {QStringLiteral("target"), std::move(tag)}; }

    bool operator==(const OutputLanguage&) const = default;

    static OutputLanguage decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
