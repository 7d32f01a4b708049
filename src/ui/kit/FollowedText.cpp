#include "ui/kit/FollowedText.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

void FollowedText::apply(QPlainTextEdit& field, const QString& text)
{
    const QString shown = field.toPlainText();
    // The field's own edit coming back: nothing to do.
    if (text == shown) {
        return;
    }
    if (text.startsWith(shown)) {
        // Dictated text arrives at the end; the user's cursor and selection stay where they are (a
        // cursor at the end moves on with the text).
        QTextCursor end(field.document());
        end.movePosition(QTextCursor::End);
        end.insertText(text.mid(shown.size()));
    } else {
        const int position = field.textCursor().position();
        field.setPlainText(text);
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(std::min(position, int(text.size())));
        field.setTextCursor(cursor);
    }
}
