/*
 * Turns appliance records into backends in two steps: configuration() checks a record's host and
 * builds its settings, then perform() hands those settings to the injected factory. A record can
 * fall out at either step, so the result may be shorter than the input, or empty. Both methods are
 * const and use only what the constructor stored.
 */
#include "FileSystem/Networking/ConfigureDevices.h"

#include <regex>

#include "Common/Logger/Logger.h"

namespace {

// A host name or IPv4 address with an optional port, or a bracketed IPv6 address with an optional port:
// nothing that could change the URL's path, user or scheme.
bool isPlainHost(const std::string& host)
{
    // Each label is at most 63 characters: one leading character plus up to 62. "nas-1.local:5001"
    // and "[::1]:80" match, while "nas/x" and "me@nas" do not.
    static const std::regex kHost(R"(^(([A-Za-z0-9]([A-Za-z0-9-]{0,62})?)(\.[A-Za-z0-9]([A-Za-z0-9-]{0,62})?)*\.?|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$)");
    // Length is tested first, so an overlong host never reaches the regex matcher.
    return !host.empty() && host.size() < 300 && std::regex_match(host, kHost);
}

}  // namespace

ConfigureDevices::ConfigureDevices(std::shared_ptr<Logger> logger, HeaderMap headers, Factory factory)
    : m_logger(std::move(logger)), m_headers(std::move(headers)), m_factory(std::move(factory))
{
}

std::optional<BackendConfigurationPtr> ConfigureDevices::configuration(const VortiqDevice& device) const
{
    if (!isPlainHost(device.host())) {
        if (m_logger)
            m_logger->error("Dropping a device whose host is not usable", {{"deviceId", device.deviceId()}});
        return std::nullopt;
    }
    std::set<int> acceptable;
    // 300 codes in all: 404 is in the set, 500 is not.
    for (int code = 200; code <= 499; ++code)
        acceptable.insert(code);
    // hostname() is the fallback, used only when the record has no device name.
    auto friendlyName = device.deviceName() ? device.deviceName() : device.hostname();
    auto version = device.version() ? std::optional<VersionNumber>(VersionNumber{*device.version(), "."}) : std::nullopt;
    auto configuration = std::make_shared<BackendConfiguration>(
        device.urlText(), device.ipAddress(), m_headers, std::move(acceptable), BackendType::appliance,
        std::vector<AdditionalParams>{{AdditionalParams::includeAdditionalHeaders}}, friendlyName, version);
    configuration->setSkipsCertificateValidation(false);
    return configuration;
}

std::vector<ConfigureDevices::Backend> ConfigureDevices::perform(const std::vector<VortiqDevice>& devices) const
{
    std::vector<Backend> backends;
    for (const auto& device : devices) {
        auto made = configuration(device);
        if (!made)
            continue;
        if (m_logger)
            m_logger->debug("Discovered backend", {{"base_url", (*made)->baseURL()}});
        // A null result from the factory skips the device, so the returned list holds no null
        // backends.
        if (auto backend = m_factory(*made))
            backends.push_back(std::move(backend));
    }
    return backends;
}
