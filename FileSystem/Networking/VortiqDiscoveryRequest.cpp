/*
 * Builds the GET that sends the client addresses in one header, and turns the answer into a
 * checked payload. Parsing is all or nothing: one bad entry refuses the whole list.
 */
#include "FileSystem/Networking/VortiqDiscoveryRequest.h"

#include "FileSystem/Networking/VortiqDevice.h"

namespace {

std::string joined(const std::vector<std::string>& texts)
{
    std::string result;
    for (const auto& text : texts)
        result += (result.empty() ? "" : ",") + text;
    return result;
}

}  // namespace

VortiqDiscoveryRequest::VortiqDiscoveryRequest(const std::vector<std::string>& clientIPs)
    : BaseRequest("VortiqDiscoveryRequest",
                  Fields{.endpoint = "/rest/public/1.0/desktopAppDiscovery",
                         .parameters = std::nullopt,
                         .headers = {{"Accept", "application/json"},
                                     {"Content-Type", "application/json"},
                                     {"X-Orvane-Client-IP", joined(clientIPs)}},
                         .encoding = ParameterEncoding::url,
                         .method = HTTPMethod::get,
                         .timeout = std::chrono::seconds(60),
                         .vortiqSupported = true,
                         .excludedStatusCodes = {},
                         .additionalHeaders = std::nullopt,
                         .encodedEndpoint = std::nullopt})
{
}

std::expected<nlohmann::json, ResponseError> VortiqDiscoveryRequest::parse(const Bytes& data) const
{
    auto malformed = [] {
        return std::unexpected(ResponseError::malformedJSON(
            Error::make("VortiqDiscoveryRequest", 0, "the answer is not a list of appliances")));
    };
    nlohmann::json body;
    try {
        // An empty body throws here too and ends as malformedJSON; no parser exception leaves this
        // method.
        body = nlohmann::json::parse(data.begin(), data.end());
    } catch (const nlohmann::json::exception&) {
        return malformed();
    }
    if (!body.is_array())
        return malformed();
    auto devices = nlohmann::json::array();
    for (const auto& entry : body) {
        auto device = VortiqDevice::fromJson(entry);
        if (!device)
            return malformed();
        // Written back from the parsed device, so the payload holds the form toJson gives and not
        // the raw entry. An empty array is valid and gives an empty payload list.
        devices.push_back(device->toJson());
    }
    return nlohmann::json{{"payload", devices}};
}
