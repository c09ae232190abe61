// One on-premises appliance ("device") as discovery reports it and the device store keeps it: version,
// identifier, address, name and host name. The identifier is the record's identity in the repositories;
// the host name takes no part in equality. Devices are shared by reference (`OVVortiqDevice`).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Immutable value; thread-safe.
class VortiqDevice {
public:
    VortiqDevice(std::optional<std::string> version, std::string deviceId, std::string ipAddress,
                 std::optional<std::string> deviceName, std::optional<std::string> hostname);

    // Decodes the JSON form ("version", "deviceId", "ipAddress", "deviceName", "hostname"); a missing or
    // non-text "deviceId" or "ipAddress", or an optional key of another type than text or null, fails.
    static std::optional<VortiqDevice> fromJson(const nlohmann::json& object);
    // The JSON form, absent values omitted.
    nlohmann::json toJson() const;

    const std::optional<std::string>& version() const { return m_version; }
    const std::string& deviceId() const { return m_deviceId; }
    const std::string& ipAddress() const { return m_ipAddress; }
    const std::optional<std::string>& deviceName() const { return m_deviceName; }
    const std::optional<std::string>& hostname() const { return m_hostname; }
    // The identity for repositories: the device id.
    const std::string& id() const { return m_deviceId; }
    // The host requests go to: the host name when present, else the device name (empty when neither).
    std::string host() const;
    // "https://" followed by the host.
    std::string urlText() const;

    // Equal when version, device id, device name and address are; the host name is not compared.
    bool operator==(const VortiqDevice& other) const;

private:
    // Set once in the constructor.
    std::optional<std::string> m_version;
    std::string m_deviceId;
    std::string m_ipAddress;
    std::optional<std::string> m_deviceName;
    std::optional<std::string> m_hostname;
};

using OVVortiqDevice = std::shared_ptr<const VortiqDevice>;
