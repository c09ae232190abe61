// The commands of the daemon's backend switching domain. Every sender addresses the one switching entity
// ("networking-brain"), so all of them reach the same aggregate and the same worker.
#pragma once

#include <string>
#include <string_view>

#include "CQRS/Command.h"
#include "FileSystem/Networking/ServiceStatus.h"

// The entity id of the backend switching aggregate and worker.
inline constexpr const char* kNetworkingBrainEntityId = "networking-brain";

// What every switching command has: the entity it addresses, the switching one unless told otherwise.
template <typename Derived>
struct NetworkingBrainCommand : cqrs::CommandOf<Derived> {
    explicit NetworkingBrainCommand(std::string entityId) : entity(std::move(entityId)) {}
    std::string entityId() const override { return entity; }
    std::string entity;
};

// The user picked a host: the worker checks that backend's health first.
struct TrySwitchBackendCommand final : NetworkingBrainCommand<TrySwitchBackendCommand> {
    static constexpr std::string_view kind = "TrySwitchBackendCommand";
    TrySwitchBackendCommand(std::string backendIdentifier, std::string entityId = kNetworkingBrainEntityId)
        : NetworkingBrainCommand(std::move(entityId)), backendIdentifier(std::move(backendIdentifier)) {}
    std::string backendIdentifier;
};

// The checked backend is usable: requests stick to it.
struct SwitchToBackendCommand final : NetworkingBrainCommand<SwitchToBackendCommand> {
    static constexpr std::string_view kind = "SwitchToBackendCommand";
    SwitchToBackendCommand(std::string backendIdentifier, ServiceStatus status,
                           std::string entityId = kNetworkingBrainEntityId)
        : NetworkingBrainCommand(std::move(entityId)), backendIdentifier(std::move(backendIdentifier)), status(status) {}
    std::string backendIdentifier;
    ServiceStatus status;
};

// The checked backend is not usable: the switch the user asked for failed.
struct ReportBackendSwitchingFailedCommand final : NetworkingBrainCommand<ReportBackendSwitchingFailedCommand> {
    static constexpr std::string_view kind = "ReportBackendSwitchingFailedCommand";
    ReportBackendSwitchingFailedCommand(std::string backendIdentifier, std::string entityId = kNetworkingBrainEntityId)
        : NetworkingBrainCommand(std::move(entityId)), backendIdentifier(std::move(backendIdentifier)) {}
    std::string backendIdentifier;
};

// A check of one backend gave this status (the periodic checks, or a failed switch).
struct ReportServiceStatusChangeCommand final : NetworkingBrainCommand<ReportServiceStatusChangeCommand> {
    static constexpr std::string_view kind = "ReportServiceStatusChangeCommand";
    ReportServiceStatusChangeCommand(std::string backendIdentifier, ServiceStatus status,
                                     std::string entityId = kNetworkingBrainEntityId)
        : NetworkingBrainCommand(std::move(entityId)), backendIdentifier(std::move(backendIdentifier)), status(status) {}
    std::string backendIdentifier;
    ServiceStatus status;
};

// The strategies supervisor chose another backend.
struct ReportBackendSwitchedByStrategyCommand final : NetworkingBrainCommand<ReportBackendSwitchedByStrategyCommand> {
    static constexpr std::string_view kind = "ReportBackendSwitchedByStrategyCommand";
    ReportBackendSwitchedByStrategyCommand(std::string backendIdentifier, std::string entityId = kNetworkingBrainEntityId)
        : NetworkingBrainCommand(std::move(entityId)), backendIdentifier(std::move(backendIdentifier)) {}
    std::string backendIdentifier;
};

// Back to the main strategy and look for backends again.
struct RefreshAllCommand final : NetworkingBrainCommand<RefreshAllCommand> {
    static constexpr std::string_view kind = "RefreshAllCommand";
    explicit RefreshAllCommand(std::string entityId = kNetworkingBrainEntityId) : NetworkingBrainCommand(std::move(entityId)) {}
};
