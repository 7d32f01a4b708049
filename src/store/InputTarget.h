#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class InputJsonReader;
class InputJsonWriter;

// The text field a capture is for, with a bounded excerpt of its text around the insertion point.
struct InputTarget
{
    // Characters kept of the text before and after the insertion point.
    static constexpr int excerptLength = 100;

    QUuid documentId;
    QUuid keyboardSessionId;
    std::optional<QString> before;
    std::optional<QString> after;
    std::optional<QString> selection;
    std::optional<bool> hasText;

    // Keeps the last excerptLength characters of `before` and the first of `after` (characters as
    // the user perceives them); `selection` and `hasText` are kept whole.
    InputTarget(const QUuid& documentId, const QUuid& keyboardSessionId, const std::optional<QString>& before,
                const std::optional<QString>& after, const std::optional<QString>& selection,
                std::optional<bool> hasText);

    // Something is known about the field's text: an excerpt, a non-empty selection, or that the
    // field is empty.
    bool hasKnownContext() const;
    // Both targets know their context and it is the same field, session and text (an absent text
    // counting as empty).
    bool sameContext(const InputTarget& other) const;

    bool operator==(const InputTarget& other) const;

    static InputTarget decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;

private:
    InputTarget() = default;
};
