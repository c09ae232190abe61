// The service's thumbnail address and its authorization, as the daemon's thumbnails loader and the
// application's file lists ask for a cloud entry's rendition.
#pragma once

#include <map>
#include <string>

// Thread-safe: pure functions.
class ThumbnailRequest {
public:
    // "https://<domain>/opendocument.do?entryId=<id>" then, when width or height is not 0,
    // "&thumbNail=1&w=<w>&h=<h>" (each truncated to a whole number), then "&type=" "proportional" when
    // cropping, else "center". The entry id is percent-encoded as a query value; in the domain only
    // letters, digits, dots, dashes and a port's colon stay as they are.
    static std::string url(const std::string& domain, const std::string& entryId, double width, double height,
                           bool crop);
    // {"Authorization": "OAUTH oauth_token=<token>,oauth_version=2.0"}.
    static std::map<std::string, std::string> headers(const std::string& accessToken);
};
