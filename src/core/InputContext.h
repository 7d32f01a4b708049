#pragma once

#include <QString>

class InputJsonReader;
class InputJsonWriter;

// The text around the insertion point when a dictation starts.
struct InputContext
{
    QString precedingText;
    QString followingText;

    InputContext() = default;
    // Keeps the last 500 user-perceived characters before the cursor and the first 500 after it.
    InputContext(const QString& before, const QString& after);

    static constexpr int windowCharacters = 500;

    bool operator==(const InputContext&) const = default;

    static InputContext decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
