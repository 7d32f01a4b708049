#pragma once

#include "updates/UpdateError.h"
#include "updates/UpdateVersion.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

// One release in the update feed.
struct AppcastItem
{
    QString title;
    UpdateVersion version;
    // Shown to the user; the version when the feed gives none.
    QString displayVersion;
    // The signed archive: its https address, exact length and Ed25519 signature (64 bytes). None for a
    // release that only tells about itself.
    std::optional<QUrl> archiveURL;
    quint64 length = 0;
    QByteArray signature;
    // The lowest version of the system's C library the release runs with; none when any will do.
    std::optional<UpdateVersion> minimumSystemVersion;
    std::optional<QUrl> releaseNotesURL;
    std::optional<QUrl> link;

    // The page that tells about the release: its release notes, else its link.
    std::optional<QUrl> informationURL() const { return releaseNotesURL ? releaseNotesURL : link; }
};

// The update feed: an RSS 2.0 document whose channel holds an item per release. An item names its
// version in elements of the namespace `namespaceURI` and its archive in an enclosure:
//
//   <rss version="2.0" xmlns:quibrel="urn:quibrel:appcast"><channel><item>
//     <title>Quibrel 1.4</title>
//     <quibrel:version>1.4.0</quibrel:version>
//     <quibrel:displayVersion>1.4</quibrel:displayVersion>
//     <quibrel:minimumSystemVersion>2.31</quibrel:minimumSystemVersion>
//     <quibrel:releaseNotesLink>https://quibrel.app/releases/1.4</quibrel:releaseNotesLink>
//     <link>https://quibrel.app/download</link>
//     <enclosure url="https://.../quibrel-1.4.0.tar.xz" length="52428800" type="application/x-tar"
//                quibrel:signature="(Base64 of the archive's Ed25519 signature)"/>
//   </item></channel></rss>
//
// Items without a valid version, and items whose enclosure is not a complete https archive, are left
// out; an item without an enclosure but with a page only tells about itself.
class Appcast
{
public:
    static constexpr QStringView namespaceURI = u"urn:quibrel:appcast";

    // The usable items of a feed. Throws UpdateError feedInvalid when it is not a well-formed RSS
    // document.
    static std::vector<AppcastItem> parse(const QByteArray& document);

    // What a check makes of the items for the running version and system.
    struct Choice
    {
        // The newest item that is newer than the running version and runs on this system.
        std::optional<AppcastItem> item;
        // Why there is none.
        NoUpdateReason reason = NoUpdateReason::onLatestVersion;
        // The display version of the newest item that this system cannot run.
        QString unsupportedVersion;
    };
    static Choice choose(const std::vector<AppcastItem>& items, const UpdateVersion& running,
                         const std::optional<UpdateVersion>& system);
};
