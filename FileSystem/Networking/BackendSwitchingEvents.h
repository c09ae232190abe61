// The events of the daemon's backend switching domain: the devices a discovery found or lost (kept in the
// device store), the switches of backend and their failures, and the drive's connection state. Each has a
// JSON form whose keys are its field names; enumerations travel as their integers, and an integer
// outside its type's range does not read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "CQRS/Event.h"
#include "Common/Models/ConnectionState.h"
#include "FileSystem/Networking/ServiceStatus.h"
#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"

struct VortiqDeviceDiscoveredEvent final : cqrs::EventOf<VortiqDeviceDiscoveredEvent> {
    static constexpr std::string_view kind = "VortiqDeviceDiscoveredEvent";
    std::string entityId() const override { return deviceId; }
    std::string deviceId;
    std::string ipAddress;
    std::optional<std::string> deviceName;
    std::optional<std::string> hostname;
    std::optional<std::string> version;
};

struct VortiqDeviceLostEvent final : cqrs::EventOf<VortiqDeviceLostEvent> {
    static constexpr std::string_view kind = "VortiqDeviceLostEvent";
    std::string entityId() const override { return deviceId; }
    std::string deviceId;
};

struct BackendSwitchedEvent final : cqrs::EventOf<BackendSwitchedEvent> {
    static constexpr std::string_view kind = "BackendSwitchedEvent";
    std::string entityId() const override { return backendIdentifier; }
    std::string backendIdentifier;
    ServiceStatus serviceStatus = ServiceStatus::undetermined;
};

struct BackendSwitchingFailedEvent final : cqrs::EventOf<BackendSwitchingFailedEvent> {
    static constexpr std::string_view kind = "BackendSwitchingFailedEvent";
    std::string entityId() const override { return backendIdentifier; }
    std::string backendIdentifier;
};

struct ConnectionStateUpdatedEvent final : cqrs::EventOf<ConnectionStateUpdatedEvent> {
    static constexpr std::string_view kind = "ConnectionStateUpdatedEvent";
    std::string entityId() const override { return currentBackendId; }
    ConnectionState connectionState = ConnectionState::connected;
    std::string currentBackendId;
    BackendType currentBackendType = BackendType::cloud;
};

// "Cloud connected", "Offline", "Hybrid connected (online)", "Hybrid connected (offline)".
std::string connectionStateLogText(ConnectionState state);

// Readers throw nlohmann::json::exception on a missing required key, a value of another type or an
// enumeration integer out of range.
void to_json(nlohmann::json& json, const VortiqDeviceDiscoveredEvent& event);
void from_json(const nlohmann::json& json, VortiqDeviceDiscoveredEvent& event);
void to_json(nlohmann::json& json, const VortiqDeviceLostEvent& event);
void from_json(const nlohmann::json& json, VortiqDeviceLostEvent& event);
void to_json(nlohmann::json& json, const BackendSwitchedEvent& event);
void from_json(const nlohmann::json& json, BackendSwitchedEvent& event);
void to_json(nlohmann::json& json, const BackendSwitchingFailedEvent& event);
void from_json(const nlohmann::json& json, BackendSwitchingFailedEvent& event);
void to_json(nlohmann::json& json, const ConnectionStateUpdatedEvent& event);
void from_json(const nlohmann::json& json, ConnectionStateUpdatedEvent& event);
