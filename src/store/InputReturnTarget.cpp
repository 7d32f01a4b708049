/*
 * Finds an application's bundle identifier in a fixed table of URL schemes and turns the match
 * into a bare "<scheme>://" URL; an absent or unknown identifier gives nothing.
 */
#include "store/InputReturnTarget.h"

#include <QHash>

std::optional<QUrl> InputReturnTarget::url(const std::optional<QString>& bundleIdentifier)
{
    // Built on the first call, which C++ makes safe across threads; later calls only read it.
    static const QHash<QString, QString> returnURLs = [] {
        const std::pair<const char*, const char*> schemes[] = {
            {"com.tencent.mqq", "mqq"},
            {"com.tencent.xin", "weixin"},
            {"net.whatsapp.WhatsApp", "whatsapp"},
            {"ph.telegra.Telegraph", "tg"},
            {"jp.naver.line", "line"},
            {"com.tinyspeck.chatlyio", "slack"},
            {"com.hammerandchisel.discord", "discord"},
            {"com.microsoft.skype.teams", "msteams"},
            {"com.microsoft.Office.Outlook", "ms-outlook"},
            {"com.google.Gmail", "googlegmail"},
            {"com.google.chrome.ios", "googlechrome"},
        };
        QHash<QString, QString> table;
        for (const auto& [identifier, scheme] : schemes) {
            table.insert(QString::fromLatin1(identifier), QString::fromLatin1(scheme) + QStringLiteral("://"));
        }
        return table;
    }();
    if (!bundleIdentifier) {
        return std::nullopt;
    }
    const auto found = returnURLs.constFind(*bundleIdentifier);
    if (found == returnURLs.cend()) {
        return std::nullopt;
    }
    // Strict parsing reports a malformed table row as invalid rather than repairing it, so such a
    // row gives nothing instead of an altered URL.
    const QUrl url(*found, QUrl::StrictMode);
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}
