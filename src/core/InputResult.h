#pragma once

#include "core/InputOutput.h"

#include <QStringList>
#include <QUuid>

#include <optional>

// The finished text of a job; `text` is what reaches the user.
struct InputResult
{
    std::optional<QString> rawTranscript;
    std::optional<QString> transcript;
    QUuid id;
    QString text;
    QStringList detectedInputLanguages;
    InputOutput output;
    QStringList warnings;

    bool operator==(const InputResult&) const = default;

    static InputResult decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
