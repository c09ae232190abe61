#include "FileSystem/Networking/BackendSwitchingEvents.h"

namespace {

using json = nlohmann::json;

int rangedInteger(const nlohmann::json& object, const char* key, int lowest, int highest)
{
    const auto& value = object.at(key);
    if (!value.is_number_integer())
        throw nlohmann::json::type_error::create(302, std::string(key) + " is not an integer", &object);
    auto number = value.get<long long>();
    if (number < lowest || number > highest)
        throw nlohmann::json::out_of_range::create(401, std::string(key) + " out of range", &object);
    return static_cast<int>(number);
}

void putOptional(json& json, const char* key, const std::optional<std::string>& value)
{
    if (value)
        json[key] = *value;
}

std::optional<std::string> optionalText(const json& json, const char* key)
{
    auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::string connectionStateLogText(ConnectionState state)
{
    switch (state) {
    case ConnectionState::connected:
        return "Cloud connected";
    case ConnectionState::disconnected:
        return "Offline";
    case ConnectionState::vortiqConnected:
        return "Hybrid connected (online)";
    case ConnectionState::vortiqLimitedAccess:
        return "Hybrid connected (offline)";
    }
    return "Offline";
}

void to_json(json& json, const VortiqDeviceDiscoveredEvent& event)
{
    json = {{"deviceId", event.deviceId}, {"ipAddress", event.ipAddress}};
    putOptional(json, "deviceName", event.deviceName);
    putOptional(json, "hostname", event.hostname);
    putOptional(json, "version", event.version);
}

void from_json(const json& json, VortiqDeviceDiscoveredEvent& event)
{
    event.deviceId = json.at("deviceId").get<std::string>();
    event.ipAddress = json.at("ipAddress").get<std::string>();
    event.deviceName = optionalText(json, "deviceName");
    event.hostname = optionalText(json, "hostname");
    event.version = optionalText(json, "version");
}

void to_json(json& json, const VortiqDeviceLostEvent& event) { json = {{"deviceId", event.deviceId}}; }

void from_json(const json& json, VortiqDeviceLostEvent& event) { event.deviceId = json.at("deviceId").get<std::string>(); }

void to_json(json& json, const BackendSwitchedEvent& event)
{
    json = {{"backendIdentifier", event.backendIdentifier}, {"serviceStatus", static_cast<int>(event.serviceStatus)}};
}

void from_json(const json& json, BackendSwitchedEvent& event)
{
    event.backendIdentifier = json.at("backendIdentifier").get<std::string>();
    event.serviceStatus = static_cast<ServiceStatus>(rangedInteger(json, "serviceStatus", 0, 5));
}

void to_json(json& json, const BackendSwitchingFailedEvent& event)
{
    json = {{"backendIdentifier", event.backendIdentifier}};
}

void from_json(const json& json, BackendSwitchingFailedEvent& event)
{
    event.backendIdentifier = json.at("backendIdentifier").get<std::string>();
}

void to_json(json& json, const ConnectionStateUpdatedEvent& event)
{
    json = {{"connectionState", static_cast<int>(event.connectionState)},
            {"currentBackendId", event.currentBackendId},
            {"currentBackendType", static_cast<int>(event.currentBackendType)}};
}

void from_json(const json& json, ConnectionStateUpdatedEvent& event)
{
    event.connectionState = static_cast<ConnectionState>(rangedInteger(json, "connectionState", 0, 3));
    event.currentBackendId = json.at("currentBackendId").get<std::string>();
    event.currentBackendType = static_cast<BackendType>(rangedInteger(json, "currentBackendType", 0, 1));
}
