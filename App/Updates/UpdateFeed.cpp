/*
 * Reads the feed in a single forward pass, filling one item at a time and adding it to the result
 * when its end tag arrives. The open item is the parser's only context: while there is none,
 * elements such as the channel's own title are passed over. A reader error anywhere discards the
 * items gathered so far, so a caller gets the full list or an error.
 */
#include "App/Updates/UpdateFeed.h"

#include <QString>
#include <QXmlStreamReader>

namespace {

constexpr const char* kFeedNamespace = UpdateFeed::kNamespace;

// An element of the feed's own namespace.
bool isFeedElement(const QXmlStreamReader& reader, const char* name)
{
    // The namespace address is compared, not the prefix, so a feed may bind any prefix to it.
    return reader.name() == QLatin1String(name) && reader.namespaceUri() == QLatin1String(kFeedNamespace);
}

// Trimming lets a value on its own indented line compare correctly, and makes one of blanks only
// count as empty in the tests below.
std::string text(const QString& value) { return value.trimmed().toStdString(); }

}  // namespace

Expected<std::vector<UpdateFeedItem>> UpdateFeed::parse(const std::string& document)
{
    QXmlStreamReader reader(QByteArray::fromStdString(document));
    std::vector<UpdateFeedItem> items;
    bool sawRSS = false;
    std::optional<UpdateFeedItem> item;
    std::string releaseNotes;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // The first element of the document must be the root "rss"; this also turns away a
            // well-formed page of another kind, such as XHTML.
            if (!sawRSS) {
                if (reader.name() != QLatin1String("rss"))
                    return makeUnexpected(Error::make(kErrorDomain, malformed, "The update feed is not an RSS document"));
                sawRSS = true;
                continue;
            }
            if (reader.name() == QLatin1String("item") && reader.prefix().isEmpty()) {
                item = UpdateFeedItem{};
                releaseNotes.clear();
                continue;
            }
            if (!item)
                continue;
            if (reader.name() == QLatin1String("enclosure") && reader.prefix().isEmpty()) {
                for (const auto& attribute : reader.attributes()) {
                    if (attribute.namespaceUri() != QLatin1String(kFeedNamespace))
                        continue;
                    // Attributes fill only empty fields, while the elements below overwrite. With
                    // "1.2_30" on the enclosure and "1.3_31" in a version element, the item gets
                    // "1.3_31" in either order.
                    if (attribute.name() == QLatin1String("version") && item->version.empty())
                        item->version = text(attribute.value().toString());
                    else if (attribute.name() == QLatin1String("shortVersionString") && item->shortVersion.empty())
                        item->shortVersion = text(attribute.value().toString());
                }
                continue;
            }
            // The prefix test keeps out elements like atom:link, which share a local name with RSS
            // ones. readElementText moves on to the end tag and raises a reader error on a nested
            // element, which fails the whole parse.
            if (reader.name() == QLatin1String("title") && reader.prefix().isEmpty())
                item->title = text(reader.readElementText());
            else if (reader.name() == QLatin1String("link") && reader.prefix().isEmpty())
                item->pageURL = text(reader.readElementText());
            else if (isFeedElement(reader, "version"))
                item->version = text(reader.readElementText());
            else if (isFeedElement(reader, "shortVersionString"))
                item->shortVersion = text(reader.readElementText());
            else if (isFeedElement(reader, "releaseNotesLink"))
                releaseNotes = text(reader.readElementText());
        } else if (reader.isEndElement() && item && reader.name() == QLatin1String("item") && reader.prefix().isEmpty()) {
            // The fallback waits for the end of the item because link and releaseNotesLink may
            // come in either order.
            if (item->pageURL.empty())
                item->pageURL = releaseNotes;
            if (!item->version.empty())
                items.push_back(std::move(*item));
            // Moving from the item leaves the optional engaged; without the reset, later channel
            // elements would be read into it.
            item.reset();
        }
    }
    // A document cut off midway ends here as an error. A valid feed without items is not an error
    // and gives an empty list.
    if (reader.hasError() || !sawRSS)
        return makeUnexpected(Error::make(kErrorDomain, malformed,
                                          "The update feed cannot be read: " + reader.errorString().toStdString()));
    return items;
}
