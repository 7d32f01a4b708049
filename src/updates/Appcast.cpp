/*
 * Turns the XML of an update feed into release items and picks the one to offer. Parsing gathers
 * an item's raw text first and checks it when the item closes, so the order of elements within it
 * does not matter. An item that fails its checks is dropped alone, while a malformed document
 * fails as a whole. Choosing works on the parsed items and keeps no state between calls.
 */
#include "updates/Appcast.h"

#include <QXmlStreamReader>

namespace {

constexpr qsizetype signatureBytes = 64;

// Nothing comes back for empty text, a relative address or a scheme other than http and https, so
// a bad page address reads the same as a missing one.
std::optional<QUrl> pageURL(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return std::nullopt;
    }
    return url;
}

struct ItemFields
{
    QString title;
    QString version;
    QString displayVersion;
    QString minimumSystemVersion;
    QString releaseNotesLink;
    QString link;
    bool hasEnclosure = false;
    QString enclosureURL;
    QString enclosureLength;
    QString enclosureSignature;
};

std::optional<AppcastItem> makeItem(const ItemFields& fields)
{
    const auto version = UpdateVersion::parse(fields.version.trimmed());
    if (!version) {
        return std::nullopt;
    }
    AppcastItem item;
    item.title = fields.title.trimmed();
    item.version = *version;
    item.displayVersion = fields.displayVersion.trimmed().isEmpty() ? version->text() : fields.displayVersion.trimmed();
    if (!fields.minimumSystemVersion.trimmed().isEmpty()) {
        item.minimumSystemVersion = UpdateVersion::parse(fields.minimumSystemVersion.trimmed());
        if (!item.minimumSystemVersion) {
            // A requirement that cannot be read cannot be met.
            return std::nullopt;
        }
    }
    // A bad page address does not drop an item that has a good enclosure; without an enclosure, at
    // least one of these two must hold.
    item.releaseNotesURL = pageURL(fields.releaseNotesLink);
    item.link = pageURL(fields.link);

    if (fields.hasEnclosure) {
        // An archive is only ever fetched over https, with its exact length and signature known.
        const QUrl url(fields.enclosureURL.trimmed(), QUrl::StrictMode);
        bool lengthOK = false;
        const quint64 length = fields.enclosureLength.trimmed().toULongLong(&lengthOK);
        // The strict option makes a stray character an error; by default the decoder would skip it
        // and might still yield 64 bytes.
        const auto signature = QByteArray::fromBase64Encoding(fields.enclosureSignature.trimmed().toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !lengthOK ||
            length == 0 || !signature || signature.decoded.size() != signatureBytes) {
            return std::nullopt;
        }
        item.archiveURL = url;
        item.length = length;
        item.signature = signature.decoded;
    } else if (!item.informationURL()) {
        return std::nullopt;
    }
    return item;
}

} // namespace

std::vector<AppcastItem> Appcast::parse(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    std::vector<AppcastItem> items;
    bool sawRss = false;
    std::optional<ItemFields> fields;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const bool ours = reader.namespaceUri() == namespaceURI;
            const bool plain = reader.namespaceUri().isEmpty();
            if (!sawRss) {
                if (!plain || name != u"rss") {
                    break;
                }
                sawRss = true;
            } else if (plain && name == u"item") {
                // Only from here are titles and links taken, so those of the channel itself are
                // passed over.
                fields.emplace();
            } else if (fields && plain && name == u"title") {
                // Reads on to the matching end tag, so the loop resumes after this element.
                // Including child elements keeps the text inside nested markup, which would
                // otherwise raise a reader error.
                fields->title = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (fields && plain && name == u"link") {
                fields->link = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (fields && plain && name == u"enclosure") {
                const QXmlStreamAttributes attributes = reader.attributes();
                fields->hasEnclosure = true;
                fields->enclosureURL = attributes.value(QStringLiteral("url")).toString();
                fields->enclosureLength = attributes.value(QStringLiteral("length")).toString();
                fields->enclosureSignature =
                    attributes.value(namespaceURI.toString(), QStringLiteral("signature")).toString();
            } else if (fields && ours && name == u"version") {
                fields->version = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (fields && ours && name == u"displayVersion") {
                fields->displayVersion = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (fields && ours && name == u"minimumSystemVersion") {
                fields->minimumSystemVersion = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (fields && ours && name == u"releaseNotesLink") {
                fields->releaseNotesLink = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (reader.isEndElement() && fields && reader.name() == u"item" && reader.namespaceUri().isEmpty()) {
            if (auto item = makeItem(*fields)) {
                items.push_back(std::move(*item));
            }
            fields.reset();
        }
    }
    // An error near the end discards the items already read. A well-formed feed without usable
    // items gives an empty list instead.
    if (reader.hasError() || !sawRss) {
        throw UpdateError::framework(UpdateError::feedInvalid);
    }
    return items;
}

// Tracks the newest item overall beside the newest this system can run. With 1.4 running on system
// 2.31, a 1.6 that needs 2.35 and a 1.5 without a requirement, 1.5 is offered; without the 1.5,
// the answer is systemTooOld naming 1.6.
Appcast::Choice Appcast::choose(const std::vector<AppcastItem>& items, const UpdateVersion& running,
                                const std::optional<UpdateVersion>& system)
{
    const AppcastItem* newest = nullptr;
    const AppcastItem* newestSupported = nullptr;
    for (const AppcastItem& item : items) {
        // Strictly greater, so the first of two equal versions in the feed stays.
        if (!newest || item.version > newest->version) {
            newest = &item;
        }
        // When the system version is unknown, just the items without a requirement count as
        // supported.
        const bool supported = !item.minimumSystemVersion || (system && *system >= *item.minimumSystemVersion);
        if (supported && (!newestSupported || item.version > newestSupported->version)) {
            newestSupported = &item;
        }
    }
    Choice choice;
    if (newestSupported && newestSupported->version > running) {
        choice.item = *newestSupported;
    } else if (newest && newest->version > running) {
        // The newest item must be unsupported here, or the branch above would have taken a version
        // at least as new.
        choice.reason = NoUpdateReason::systemTooOld;
        choice.unsupportedVersion = newest->displayVersion;
    } else if (newest && newest->version < running) {
        choice.reason = NoUpdateReason::onNewerThanLatestVersion;
    } else {
        // Also the answer for an empty feed.
        choice.reason = NoUpdateReason::onLatestVersion;
    }
    return choice;
}
