// The commands of the daemon's backend switching domain. Every sender addresses the one switching entity
// ("networking-brain"), so all of them reach the same aggregate and the same worker.
#pragma once

#include <string>
#include <string_view>

#include "CQRS/Command.h"
#include "FileSystem/Networking/ServiceStatus.h"

// The entity id of the backend switching aggregate and worker.
inline constexpr const char* kNetworkingBrainEntityId = "networking-brain";

// The user picked a host: the worker checks that backend's health first.
struct TrySwitchBackendCommand final : cqrs::CommandOf<TrySwitchBackendCommand> {
    static constexpr std::string_view kind = "TrySwitchBackendCommand";
    TrySwitchBackendCommand(std::string backendIdentifier, std::string entityId = kNetworkingBrainEntityId)
        : backendIdentifier(std::move(backendIdentifier)), entity(std::move(entityId)) {}
    std::string entityId() const override { return entity; }
    std::string backendIdentifier;
    std::string entity;
};

// The checked backend is usable: requests stick to it.
struct SwitchToBackendCommand final : cqrs::CommandOf<SwitchToBackendCommand> {
    static constexpr std::string_view kind = "SwitchToBackendCommand";
    SwitchToBackendCommand(std::string backendIdentifier, ServiceStatus status,
                           std::string entityId = kNetworkingBrainEntityId)
        : backendIdentifier(std::move(backendIdentifier)), status(status), entity(std::move(entityId)) {}
    std::string entityId() const override { return entity; }
    std::string backendIdentifier;
    ServiceStatus status;
    std::string entity;
};

// The checked backend is not usable: the switch the user asked for failed.
struct ReportBackendSwitchingFailedCommand final : cqrs::CommandOf<ReportBackendSwitchingFailedCommand> {
    static constexpr std::string_view kind = "ReportBackendSwitchingFailedCommand";
    ReportBackendSwitchingFailedCommand(std::string backendIdentifier, std::string entityId = kNetworkingBrainEntityId)
        : backendIdentifier(std::move(backendIdentifier)), entity(std::move(entityId)) {}
    std::string entityId() const override { return entity; }
    std::string backendIdentifier;
    std::string entity;
};

// A check of one backend gave this status (the periodic checks, or a failed switch).
struct ReportServiceStatusChangeCommand final : cqrs::CommandOf<ReportServiceStatusChangeCommand> {
    static constexpr std::string_view kind = "ReportServiceStatusChangeCommand";
    ReportServiceStatusChangeCommand(std::string backendIdentifier, ServiceStatus status,
                                     std::string entityId = kNetworkingBrainEntityId)
        : backendIdentifier(std::move(backendIdentifier)), status(status), entity(std::move(entityId)) {}
    std::string entityId() const override { return entity; }
    std::string backendIdentifier;
    ServiceStatus status;
    std::string entity;
};

// The strategies supervisor chose another backend.
struct ReportBackendSwitchedByStrategyCommand final : cqrs::CommandOf<ReportBackendSwitchedByStrategyCommand> {
    static constexpr std::string_view kind = "ReportBackendSwitchedByStrategyCommand";
    ReportBackendSwitchedByStrategyCommand(std::string backendIdentifier, std::string entityId = kNetworkingBrainEntityId)
        : backendIdentifier(std::move(backendIdentifier)), entity(std::move(entityId)) {}
    std::string entityId() const override { return entity; }
    std::string backendIdentifier;
    std::string entity;
};

// Back to the main strategy and look for backends again.
struct RefreshAllCommand final : cqrs::CommandOf<RefreshAllCommand> {
    static constexpr std::string_view kind = "RefreshAllCommand";
    explicit RefreshAllCommand(std::string entityId = kNetworkingBrainEntityId) : entity(std::move(entityId)) {}
    std::string entityId() const override { return entity; }
    std::string entity;
};
