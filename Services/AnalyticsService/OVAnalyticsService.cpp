/*
 * Answers analytics calls arriving over IPC by turning their parameters into a descriptor and
 * firing it through the facade. The reply tells only whether the method name was known, not what
 * became of the event.
 */
#include "Services/AnalyticsService/OVAnalyticsService.h"

#include "Services/AnalyticsService/Analytics.h"

namespace {

// A missing key, a value that is not a string or parameters that are not an object all give an
// empty text, so malformed input does not throw here.
std::string textParameter(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return {};
    auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

OVAnalyticsService::OVAnalyticsService(std::shared_ptr<OrvaneDriveServer> server, Analytics* analytics)
    : m_orvaneDriveServer(std::move(server)), m_analytics(analytics ? *analytics : Analytics::sharedInstance())
{
}

std::shared_ptr<OVAnalyticsService> OVAnalyticsService::serviceWithOrvaneDriveServer(std::shared_ptr<OrvaneDriveServer> server)
{
    return std::make_shared<OVAnalyticsService>(std::move(server));
}

const nlohmann::json& OVAnalyticsService::successReply()
{
    static const nlohmann::json reply{{"status", "ok"}};
    return reply;
}

const nlohmann::json& OVAnalyticsService::failureReply()
{
    static const nlohmann::json reply{{"status", "error"}};
    return reply;
}

std::optional<nlohmann::json> OVAnalyticsService::didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                                 std::optional<Error>&)
{
    if (method != kFireEventMethod)
        return failureReply();
    auto kind = textParameter(params, "kind");
    auto data = textParameter(params, "data");
    // Both texts count together: 1,048,576 bytes still pass, one more is refused. The log gets at
    // most 128 bytes of the kind, so an oversized one cannot flood it.
    if (kind.size() + data.size() > kMaxDescriptorBytes) {
        Logger::sharedLogger()->error("Analytics event refused: its descriptor is too large",
                                      {{"kind", kind.substr(0, 128)}, {"bytes", kind.size() + data.size()}});
        return successReply();
    }
    m_analytics.fireWithDescriptor({std::move(kind), std::move(data)});
    return successReply();
}
