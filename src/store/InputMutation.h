#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

class InputJsonReader;
class InputJsonWriter;

// One queued request to the voice-input service in the outbox of the offline cache: a local change
// that the service has not confirmed yet. Every stored field may be changed by its holder; `target`
// is what they mean, read once where the change is made (the named makers) or read from the file.
struct InputMutation
{
    enum class Collection
    {
        dictionary,
        snippets,
    };

    enum class Kind
    {
        // Anything the repository never queues itself: it is never sent (the outbox is a file
        // another process can write, and its requests go out with the user's token).
        foreign,
        // A "PATCH" of changed preference keys.
        preferences,
        // A "POST" of a new entry to its collection.
        creation,
        // A "PATCH" or "DELETE" of one entry, named by its id in upper case.
        edit,
        deletion,
    };

    struct Target
    {
        Kind kind = Kind::foreign;
        // Entry changes only.
        std::optional<Collection> collection;
        // The entry: the id in the path of an edit or deletion, the idempotency key of a creation.
        std::optional<QUuid> entryId;
        // The revision named by the entity tag ("prefs-N" or "entry-N" in double quotes), when it has one.
        std::optional<qint64> revision;

        bool operator==(const Target&) const = default;
    };

    // Identity of the queued change, fresh for every change; synchronisation finds it again by it.
    QUuid id = QUuid::createUuid();
    // Service path relative to the service base ("input-dictionary/<UUID>", ...).
    QString path;
    // "PATCH", "POST" or "DELETE".
    QString method;
    // JSON request body; absent for a deletion.
    std::optional<QByteArray> body;
    // The If-Match value, double quotes included.
    std::optional<QString> etag;
    // Idempotency key; only on a creation, where it is the new entry's id.
    std::optional<QUuid> key;
    // Set when the service refused the change because the revision it was made against is stale.
    bool conflict = false;
    // Set just before the change is first sent; a sent creation may already exist on the service.
    bool submitted = false;
    // Not stored: read from the fields above.
    Target target;

    static InputMutation preferencesChange(QByteArray body, qint64 revision);
    static InputMutation entryCreation(Collection collection, const QUuid& entryId, QByteArray body);
    static InputMutation entryEdit(Collection collection, const QUuid& entryId, qint64 revision, QByteArray body);
    static InputMutation entryDeletion(Collection collection, const QUuid& entryId, qint64 revision);

    // What a change with these fields means. A control character in the entity tag makes it foreign:
    // it could never be sent as a header, and would hold up the outbox for good.
    static Target readTarget(const QString& path, const QString& method, const std::optional<QString>& etag,
                             const std::optional<QUuid>& key);

    // Moves the change onto a new revision of what it changes: entity tag and target together.
    void retag(qint64 revision);

    // Compares the stored fields.
    bool operator==(const InputMutation& other) const;

    static InputMutation decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
