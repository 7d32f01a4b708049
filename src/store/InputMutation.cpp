/*
 * Builds queued changes and works out what a stored one means. The makers fill the request fields
 * and the target together; decode() reads the fields and derives the target with readTarget(),
 * since encode() does not write it. A holder that changes path, method, entity tag or key directly
 * must keep the target in step, as retag() does for a revision.
 */
#include "store/InputMutation.h"

#include "core/InputJsonReader.h"
#include "core/UuidText.h"
#include "store/InputRepository.h"

#include <algorithm>

namespace {

const QString patchMethod = QStringLiteral("PATCH");
const QString postMethod = QStringLiteral("POST");
const QString deleteMethod = QStringLiteral("DELETE");
constexpr QLatin1String preferencesTagPrefix("prefs-");
constexpr QLatin1String entryTagPrefix("entry-");

const QString& collectionPath(InputMutation::Collection collection)
{
    return collection == InputMutation::Collection::dictionary ? InputRepository::dictionaryPath
                                                               : InputRepository::snippetsPath;
}

// readTarget() accepts an id only in the spelling UuidText::format() gives, so paths must be built
// with it.
QString entryPath(InputMutation::Collection collection, const QUuid& id)
{
    return collectionPath(collection) + QLatin1Char('/') + UuidText::format(id);
}

QString tag(QLatin1String prefix, qint64 revision)
{
    // The quotes are part of the value: prefix "entry-" and revision 7 give "entry-7" with a
    // double quote at each end.
    return QStringLiteral("\"%1%2\"").arg(prefix).arg(revision);
}

// The revision of a tag the repository wrote: the prefix and a decimal number, in double quotes.
std::optional<qint64> tagRevision(const std::optional<QString>& etag, QLatin1String prefix)
{
    // The 3 stands for two quotes and at least one digit. With "entry-" the shortest tag has 9
    // characters, as for revision 7.
    if (!etag || etag->size() < prefix.size() + 3 || !etag->startsWith(QLatin1Char('"')) ||
        !etag->endsWith(QLatin1Char('"'))) {
        return std::nullopt;
    }
    const QStringView inner = QStringView(*etag).sliced(1, etag->size() - 2);
    if (!inner.startsWith(prefix)) {
        return std::nullopt;
    }
    const QStringView number = inner.sliced(prefix.size());
    // One leading minus is allowed, as tag() writes one for a negative revision. The digit check
    // keeps out forms that toLongLong() would accept, such as "+7" or a number with spaces around
    // it.
    const QStringView digits = number.startsWith(u'-') ? number.sliced(1) : number;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 revision = number.toLongLong(&ok);
    // Digits alone are not enough: 9223372036854775808 exceeds qint64 and yields no revision.
    return ok ? std::optional<qint64>(revision) : std::nullopt;
}

std::optional<InputMutation::Collection> collectionOf(QStringView path)
{
    if (path == InputRepository::dictionaryPath) {
        return InputMutation::Collection::dictionary;
    }
    if (path == InputRepository::snippetsPath) {
        return InputMutation::Collection::snippets;
    }
    return std::nullopt;
}

} // namespace

InputMutation::Target InputMutation::readTarget(const QString& path, const QString& method,
                                                const std::optional<QString>& etag, const std::optional<QUuid>& key)
{
    // A default target is foreign, so every return before a kind is set marks the change as
    // foreign.
    Target target;
    if (etag &&
        std::any_of(etag->cbegin(), etag->cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; })) {
        return target;
    }
    if (path == InputRepository::preferencesPath) {
        if (method == patchMethod) {
            target.kind = Kind::preferences;
            // The tag does not decide the kind: with a missing or unfamiliar tag this is still a
            // preferences change, only without a revision.
            target.revision = tagRevision(etag, preferencesTagPrefix);
        }
        return target;
    }
    if (const std::optional<Collection> collection = collectionOf(path)) {
        if (method == postMethod) {
            target.kind = Kind::creation;
            target.collection = collection;
            // A creation without a key keeps its kind but names no entry.
            target.entryId = key;
        }
        return target;
    }
    // "<collection>/<UUID in upper case>", nothing more.
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0 || (method != patchMethod && method != deleteMethod)) {
        return target;
    }
    const std::optional<Collection> collection = collectionOf(QStringView(path).first(slash));
    const QStringView idText = QStringView(path).sliced(slash + 1);
    const std::optional<QUuid> id = UuidText::parse(idText);
    // Comparing with the formatted id rejects other spellings that may parse, such as lower case.
    // Everything after the first slash is compared, so a further path segment fails as well.
    if (!collection || !id || idText != UuidText::format(*id)) {
        return target;
    }
    target.kind = method == patchMethod ? Kind::edit : Kind::deletion;
    target.collection = collection;
    target.entryId = id;
    target.revision = tagRevision(etag, entryTagPrefix);
    return target;
}

InputMutation InputMutation::preferencesChange(QByteArray body, qint64 revision)
{
    InputMutation change;
    change.path = InputRepository::preferencesPath;
    change.method = patchMethod;
    change.body = std::move(body);
    change.etag = tag(preferencesTagPrefix, revision);
    // The same target readTarget() derives from these fields, so the change means the same after
    // being stored and decoded. This holds for the other makers too.
    change.target = {Kind::preferences, std::nullopt, std::nullopt, revision};
    return change;
}

InputMutation InputMutation::entryCreation(Collection collection, const QUuid& entryId, QByteArray body)
{
    InputMutation change;
    change.path = collectionPath(collection);
    change.method = postMethod;
    change.body = std::move(body);
    change.key = entryId;
    // No entity tag is set, as a new entry has no revision to match, so the target's revision is
    // empty too.
    change.target = {Kind::creation, collection, entryId, std::nullopt};
    return change;
}

InputMutation InputMutation::entryEdit(Collection collection, const QUuid& entryId, qint64 revision, QByteArray body)
{
    InputMutation change;
    change.path = entryPath(collection, entryId);
    change.method = patchMethod;
    change.body = std::move(body);
    change.etag = tag(entryTagPrefix, revision);
    change.target = {Kind::edit, collection, entryId, revision};
    return change;
}

// The body stays absent, which is distinct from an empty one.
InputMutation InputMutation::entryDeletion(Collection collection, const QUuid& entryId, qint64 revision)
{
    InputMutation change;
    change.path = entryPath(collection, entryId);
    change.method = deleteMethod;
    change.etag = tag(entryTagPrefix, revision);
    change.target = {Kind::deletion, collection, entryId, revision};
    return change;
}

void InputMutation::retag(qint64 revision)
{
    // The prefix follows target.kind, so the target must be right before the call. The conflict
    // and submitted flags are left alone; the caller resets them if needed.
    etag = tag(target.kind == Kind::preferences ? preferencesTagPrefix : entryTagPrefix, revision);
    target.revision = revision;
}

bool InputMutation::operator==(const InputMutation& other) const
{
    // The target is left out, so a stale one does not make two changes differ.
    return id == other.id && path == other.path && method == other.method && body == other.body && etag == other.etag &&
           key == other.key && conflict == other.conflict && submitted == other.submitted;
}

InputMutation InputMutation::decode(const InputJsonReader& reader)
{
    InputMutation m;
    m.id = reader.required<QUuid>(u"id");
    m.path = reader.required<QString>(u"path");
    m.method = reader.required<QString>(u"method");
    m.body = reader.optional<QByteArray>(u"body");
    m.etag = reader.optional<QString>(u"etag");
    m.key = reader.optional<QUuid>(u"key");
    m.conflict = reader.required<bool>(u"conflict");
    m.submitted = reader.required<bool>(u"submitted");
    // Must come after the four fields it reads; any earlier and the change would be judged by
    // empty values.
    m.target = readTarget(m.path, m.method, m.etag, m.key);
    return m;
}

void InputMutation::encode(InputJsonWriter& writer) const
{
    writer.set(u"id", id);
    writer.set(u"path", path);
    writer.set(u"method", method);
    writer.set(u"body", body);
    writer.set(u"etag", etag);
    writer.set(u"key", key);
    writer.set(u"conflict", conflict);
    writer.set(u"submitted", submitted);
}
