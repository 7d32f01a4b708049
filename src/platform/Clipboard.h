#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The session's clipboard (the general pasteboard): what the user copied last, in every format the
// copying program offers. A change counter goes up with every change of its contents, by this
// program or any other, so that a borrower can tell whether the clipboard still holds its own write.
//
// Used on the UI thread only.
class Clipboard
{
public:
    // One format of an item: a MIME type and its bytes.
    struct Format
    {
        QString type;
        QByteArray data;

        friend bool operator==(const Format&, const Format&) = default;
    };
    // One item: its formats, in the order the owner offers them.
    using Item = QList<Format>;

    virtual ~Clipboard() = default;

    // Goes up with every change of the contents; never goes down.
    virtual quint64 changeCount() const = 0;
    // Every item with every format that can be read (an empty list when the clipboard is empty).
    // Formats that only describe the transfer (the X11 TARGETS, MULTIPLE, TIMESTAMP, ...) are left out,
    // and so are formats whose data cannot be read. Bounded in time even when the owner does not answer.
    virtual QList<Item> items() = 0;
    // Replaces the contents with the text as plain text; false when the clipboard did not take it.
    virtual bool setText(const QString& text) = 0;
    // Replaces the contents with these items (an empty list empties the clipboard).
    virtual void setItems(const QList<Item>& items) = 0;
};
