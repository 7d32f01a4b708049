/*
 * Builds the client's identity and puts it on requests as headers. make() gathers it from the
 * build information and the system's version, headers() passes each value through headerValue(),
 * and apply() sets what remains and adds a request ID if there is none. A value that fails the
 * check costs only its own header; the others are still set.
 */
#include "core/WrenikClientContext.h"

#include "core/ApplicationInfo.h"
#include "core/HttpRequest.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

namespace {

constexpr qsizetype maximumHeaderValueLength = 128;

// The leading dot-separated numbers of `text`, at most three; empty when it does not begin with one.
QList<int> leadingNumbers(const QString& text)
{
    // The pattern is tied to the start of the text but not to its end, so a suffix is ignored:
    // "6.1.0-18-amd64" gives 6, 1 and 0.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"));
    const auto match = pattern.match(text);
    QList<int> numbers;
    if (!match.hasMatch()) {
        return numbers;
    }
    for (int group = 1; group <= 3; ++group) {
        if (!match.hasCaptured(group)) {
            break;
        }
        bool ok = false;
        const int number = match.captured(group).toInt(&ok);
        // A number too large for int ends the list and keeps those before it. If it is the first,
        // the list is empty, as though nothing had matched.
        if (!ok) {
            break;
        }
        numbers.append(number);
    }
    return numbers;
}

std::optional<QByteArray> headerValue(const std::optional<QString>& value)
{
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    // The size counts UTF-16 units, which equals the bytes sent because the loop below lets only
    // ASCII through.
    if (trimmed.isEmpty() || trimmed.size() > maximumHeaderValueLength) {
        return std::nullopt;
    }
    // Control characters must stay out of a header; a line break would end it early.
    for (const QChar c : trimmed) {
        if (c.unicode() < 32 || c.unicode() > 126) {
            return std::nullopt;
        }
    }
    return trimmed.toLatin1();
}

const QString& runningOSVersion()
{
    // Worked out on first use and kept for the life of the process.
    static const QString version =
        WrenikClientContext::osVersionFrom(QSysInfo::productVersion(), QSysInfo::kernelVersion());
    return version;
}

} // namespace

WrenikClientContext::WrenikClientContext(QString clientID_, QString platform_, std::optional<QString> version_,
                                         std::optional<QString> build_, QString osVersion_,
                                         std::optional<QString> releaseSHA_)
    : clientID(std::move(clientID_)), platform(std::move(platform_)), version(std::move(version_)),
      build(std::move(build_)), osVersion(std::move(osVersion_)), releaseSHA(std::move(releaseSHA_))
{
}

WrenikClientContext WrenikClientContext::make(const ApplicationInfo& info)
{
    // The source revision takes precedence; the release SHA key is read only when there is none.
    auto releaseSHA = info.text(ApplicationInfo::sourceRevisionKey);
    if (!releaseSHA) {
        releaseSHA = info.text(ApplicationInfo::releaseSHAKey);
    }
    return WrenikClientContext(desktopClientID.toString(), desktopPlatform.toString(),
                               info.text(ApplicationInfo::shortVersionKey), info.text(ApplicationInfo::buildKey),
                               runningOSVersion(), std::move(releaseSHA));
}

QString WrenikClientContext::osVersionFrom(const QString& productVersion, const QString& kernelVersion)
{
    QList<int> numbers = leadingNumbers(productVersion);
    // The kernel release replaces the product version only when that has no leading number at all.
    // "12" is enough, and becomes "12.0.0" without borrowing from the kernel.
    if (numbers.isEmpty()) {
        numbers = leadingNumbers(kernelVersion);
    }
    // The padding guarantees the three elements read below, and gives "0.0.0" when neither text
    // begins with a number.
    while (numbers.size() < 3) {
        numbers.append(0);
    }
    // Numbers are formatted here, not the original text, so leading zeros vanish: "22.04" comes
    // out as "22.4.0".
    return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

QMap<QByteArray, QByteArray> WrenikClientContext::headers() const
{
    // The plain strings become optionals that hold a value even when empty. headerValue() drops
    // the empty ones, which is how a default-constructed context yields no headers.
    const std::pair<QByteArray, std::optional<QString>> candidates[] = {
        {QByteArrayLiteral("X-Client-ID"), clientID},     {QByteArrayLiteral("X-Client-Platform"), platform},
        {QByteArrayLiteral("X-Client-Version"), version}, {QByteArrayLiteral("X-Client-Build"), build},
        {QByteArrayLiteral("X-OS-Version"), osVersion},
    };
    QMap<QByteArray, QByteArray> result;
    for (const auto& [name, value] : candidates) {
        if (auto checked = headerValue(value)) {
            result.insert(name, *checked);
        }
    }
    return result;
}

void WrenikClientContext::apply(HttpRequest& request) const
{
    const auto values = headers();
    // Only usable values are set, so a header the request already has stays when this context has
    // nothing valid for it.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        request.setHeader(it.key(), it.value());
    }
    const QByteArray requestIDHeader = QByteArrayLiteral("X-Request-ID");
    // An ID already on the request is kept, so applying the context again does not change it.
    if (!request.hasHeader(requestIDHeader)) {
        request.setHeader(requestIDHeader, QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toLower());
    }
}
