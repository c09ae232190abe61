#include "Modules/Networking/ImageLoading/ThumbnailRequest.h"

#include <cctype>

#include "Platform/Text/PercentEncoding.h"

namespace {

// A query value: everything but unreserved characters escaped.
std::string queryValue(const std::string& text)
{
    return percentEncoded(text, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; });
}

// The host part: letters, digits, dots, dashes, a port's colon; anything else escaped.
std::string hostPart(const std::string& text)
{
    return percentEncoded(text, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == ':'; });
}

}  // namespace

std::string ThumbnailRequest::url(const std::string& domain, const std::string& entryId, double width, double height,
                                  bool crop)
{
    std::string url = "https://" + hostPart(domain) + "/opendocument.do?entryId=" + queryValue(entryId);
    if (width != 0 || height != 0)
        url += "&thumbNail=1&w=" + std::to_string(static_cast<int>(width)) + "&h=" + std::to_string(static_cast<int>(height));
    return url + "&type=" + (crop ? "proportional" : "center");
}

std::map<std::string, std::string> ThumbnailRequest::headers(const std::string& accessToken)
{
    return {{"Authorization", "OAUTH oauth_token=" + accessToken + ",oauth_version=2.0"}};
}
