#include "store/InputMutation.h"

#include "core/InputJsonReader.h"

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
