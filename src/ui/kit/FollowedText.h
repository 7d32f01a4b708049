#pragma once

#include <QString>

class QPlainTextEdit;

// A text field that shows a model's text and is edited by the user at the same time.
class FollowedText
{
public:
    // Brings `field` to the model's `text` without a setPlainText on every change, which would move
    // the cursor and wipe the undo history: text the model appended goes in at the end, the user's
    // cursor and selection staying where they were; another text replaces the field's, the cursor
    // kept at its place as far as the new text reaches. Nothing happens when the texts are equal.
    static void apply(QPlainTextEdit& field, const QString& text);
};
