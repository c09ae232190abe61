// The update feed: an RSS document in the appcast style that names the published versions. The feed's
// own elements and attributes are in the namespace "https://orvane.com/xml-namespaces/updates" (kNamespace).
// Each item has a title, the version ("<short version>_<build>", a `version` element or that attribute
// of its enclosure), the short version text (`shortVersionString`) and the address of its page (the
// item's link, else its `releaseNotesLink`). The package manager installs updates: nothing of the feed
// is downloaded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"

struct UpdateFeedItem {
    std::string title;
    std::string version;
    std::string shortVersion;
    std::string pageURL;

    bool operator==(const UpdateFeedItem&) const = default;
};

// Stateless. Thread-safe.
class UpdateFeed {
public:
    static constexpr const char* kErrorDomain = "com.orvane.updates.feed";
    static constexpr const char* kNamespace = "https://orvane.com/xml-namespaces/updates";
    enum ErrorCode { malformed = 1 };

    // The items of the document in their order; items without a version are left out. An error when the
    // text is not a well-formed RSS document.
    static Expected<std::vector<UpdateFeedItem>> parse(const std::string& document);
};
