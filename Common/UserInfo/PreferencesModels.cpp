// JSON forms of the proxy and bandwidth models.
#include "Common/UserInfo/OVBandwidthThrottling.h"
#include "Common/UserInfo/OVProxySettings.h"

namespace {
constexpr const char* kModelErrorDomain = "com.orvane.preferences.models";

Error missing(const char* model, const char* member)
{
    return Error::make(kModelErrorDomain, 1, std::string(model) + ": member \"" + member + "\" is missing or of the wrong kind");
}
}  // namespace

OVProxySettings::OVProxySettings(bool proxyEnabled, std::string address, std::string port, bool requiresAuthentication,
                                 std::string username, std::string password)
    : m_proxyEnabled(proxyEnabled)
    , m_address(std::move(address))
    , m_port(std::move(port))
    , m_requiresAuthentication(requiresAuthentication)
    , m_username(std::move(username))
    , m_password(std::move(password))
{
}

nlohmann::ordered_json OVProxySettings::toJson() const
{
    return {{"proxyEnabled", m_proxyEnabled}, {"port", m_port}, {"address", m_address},
            {"requiresAuthentication", m_requiresAuthentication}, {"username", m_username}, {"password", m_password}};
}

Expected<OVProxySettings> OVProxySettings::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(Error::make(kModelErrorDomain, 1, "proxy settings: not an object"));
    auto flag = [&](const char* member) -> Expected<bool> {
        auto found = json.find(member);
        if (found == json.end() || !found->is_boolean())
            return makeUnexpected(missing("proxy settings", member));
        return found->get<bool>();
    };
    auto text = [&](const char* member) -> Expected<std::string> {
        auto found = json.find(member);
        if (found == json.end() || !found->is_string())
            return makeUnexpected(missing("proxy settings", member));
        return found->get<std::string>();
    };
    bool enabled = TRY(flag("proxyEnabled"));
    std::string port = TRY(text("port"));
    std::string address = TRY(text("address"));
    bool authentication = TRY(flag("requiresAuthentication"));
    std::string username = TRY(text("username"));
    std::string password = TRY(text("password"));
    return OVProxySettings(enabled, std::move(address), std::move(port), authentication, std::move(username), std::move(password));
}

nlohmann::json OVBandwidthThrottling::toJson() const
{
    return {{"maxUploadKBps", m_maxUploadKBps}, {"maxDownloadKBps", m_maxDownloadKBps}};
}

Expected<OVBandwidthThrottling> OVBandwidthThrottling::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(Error::make(kModelErrorDomain, 1, "bandwidth limits: not an object"));
    auto limit = [&](const char* member) -> Expected<std::int64_t> {
        auto found = json.find(member);
        if (found == json.end() || !found->is_number_integer())
            return makeUnexpected(missing("bandwidth limits", member));
        return found->get<std::int64_t>();
    };
    std::int64_t upload = TRY(limit("maxUploadKBps"));
    std::int64_t download = TRY(limit("maxDownloadKBps"));
    return OVBandwidthThrottling(upload, download);
}
