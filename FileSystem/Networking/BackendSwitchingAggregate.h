// The one aggregate of the backend switching domain ("networking-brain"): it records the statuses the
// checks report, fixes or releases the dispatch strategy, and after every change derives the drive's
// connection state (cloud, offline, appliance online, appliance offline) and publishes it.
//
// Its state is its collaborators': the statuses and failure counts in the services store, the chosen
// backend and the strategy in the supervisor.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "CQRS/DataSourcedAggregate.h"
#include "FileSystem/Networking/BackendsDiscovery.h"
#include "FileSystem/Networking/ConnectionsHelper.h"
#include "FileSystem/Networking/DiscoveredServicesProvider.h"
#include "FileSystem/Networking/DispatcherStrategiesSupervisor.h"
#include "FileSystem/Networking/MainDispatcherStrategy.h"
#include "Platform/Dispatch/Mutex.h"

// Runs on the thread that performs the command; never on the supervisor's queue (it enters that queue
// synchronously). Commands are handled one at a time, in the order they arrive at the shared lock.
class BackendSwitchingAggregate final : public cqrs::DataSourcedAggregateOf<BackendSwitchingAggregate>,
                                        public std::enable_shared_from_this<BackendSwitchingAggregate> {
public:
    static constexpr std::string_view kind = "BackendSwitchingAggregate";

    // What every instance shares: one command at a time across instances, and whether a refresh of the
    // backends runs (a refresh asked for while one runs joins it).
    // The command lock guards no member of its own: the state it serialises lives in the collaborators.
    struct Shared {
        Mutex commandMutex;
        std::atomic<bool> refreshing{false};
    };

    struct Collaborators {
        std::shared_ptr<ConnectionsHelper> connectionsHelper;  // its configuration gives connectionFailures
        std::shared_ptr<MainDispatcherStrategy> mainStrategy;
        std::shared_ptr<BackendsDiscovery> backendsDiscovery;
        DispatcherStrategiesSupervisor* strategiesSupervisor = nullptr;
        // What owns the supervisor (its dispatcher), kept so that a command arriving late (a health
        // check's completion) never finds it gone; may be null when the caller keeps it alive.
        std::shared_ptr<const void> strategiesSupervisorOwner;
        std::shared_ptr<DiscoveredServicesProvider> discoveredServicesProvider;
        std::shared_ptr<Shared> shared;
    };

    BackendSwitchingAggregate(Collaborators collaborators, std::string id);

    std::string id() const override { return m_id; }
    // Handles the five aggregate commands; never fails (a publishing error is dropped).
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;

private:
    void publishConnectionState(const Publisher& publisher);
    void refreshAll();
    void fixStrategyOn(const std::shared_ptr<ConfiguredBackendService>& backend);
    std::shared_ptr<ConfiguredBackendService> cloudService() const;
    bool anyService(bool (*predicate)(ServiceStatus)) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::string m_id;
};
