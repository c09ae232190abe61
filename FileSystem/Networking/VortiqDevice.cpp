#include "FileSystem/Networking/VortiqDevice.h"

namespace {

// A text, absent for a missing key or null, and a failure (outer none) for any other type.
std::optional<std::optional<std::string>> optionalText(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::optional<std::string>();
    if (!found->is_string())
        return std::nullopt;
    return std::optional<std::string>(found->get<std::string>());
}

}  // namespace

VortiqDevice::VortiqDevice(std::optional<std::string> version, std::string deviceId, std::string ipAddress,
                           std::optional<std::string> deviceName, std::optional<std::string> hostname)
    : m_version(std::move(version)), m_deviceId(std::move(deviceId)), m_ipAddress(std::move(ipAddress)),
      m_deviceName(std::move(deviceName)), m_hostname(std::move(hostname))
{
}

std::optional<VortiqDevice> VortiqDevice::fromJson(const nlohmann::json& object)
{
    if (!object.is_object())
        return std::nullopt;
    auto deviceId = object.find("deviceId");
    auto ipAddress = object.find("ipAddress");
    if (deviceId == object.end() || !deviceId->is_string() || ipAddress == object.end() || !ipAddress->is_string())
        return std::nullopt;
    auto version = optionalText(object, "version");
    auto deviceName = optionalText(object, "deviceName");
    auto hostname = optionalText(object, "hostname");
    if (!version || !deviceName || !hostname)
        return std::nullopt;
    return VortiqDevice(*version, deviceId->get<std::string>(), ipAddress->get<std::string>(), *deviceName, *hostname);
}

nlohmann::json VortiqDevice::toJson() const
{
    auto object = nlohmann::ordered_json::object();
    if (m_version)
        object["version"] = *m_version;
    object["deviceId"] = m_deviceId;
    object["ipAddress"] = m_ipAddress;
    if (m_deviceName)
        object["deviceName"] = *m_deviceName;
    if (m_hostname)
        object["hostname"] = *m_hostname;
    return nlohmann::json::parse(object.dump());
}

std::string VortiqDevice::host() const
{
    if (m_hostname)
        return *m_hostname;
    return m_deviceName.value_or("");
}

std::string VortiqDevice::urlText() const { return "https://" + host(); }

bool VortiqDevice::operator==(const VortiqDevice& other) const
{
    return m_version == other.m_version && m_deviceId == other.m_deviceId && m_deviceName == other.m_deviceName &&
           m_ipAddress == other.m_ipAddress;
}
