/*
 * Keeps the headers as a list and matches names without regard to case, so lookup, replacement and
 * removal agree on what counts as the same header.
 */
#include "core/HttpRequest.h"

#include <algorithm>

namespace {

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QByteArray> HttpRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : m_headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Removing first leaves a single value for the name, now last in the list.
    removeHeader(name);
    m_headers.append({name, value});
}

void HttpRequest::removeHeader(QByteArrayView name)
{
    m_headers.removeIf([name](const Header& header) { return sameName(header.first, name); });
}

bool HttpRequest::isSafeHeaderValue(QStringView value)
{
    // A tab (0x09) is refused too; code units above 0x7f pass.
    return std::none_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}
