// The command-line service's sync switch: the connection monitor's interface and sync states (its
// observers, among them the notification that tells the daemons, follow a change) and the drives
// service's mount states.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/CommandLineService/CommandLineSyncAvailability.h"
#include "Services/DrivesService/DKDrivesService.h"

// Thread-safe (its collaborators are); keeps no state of its own.
class CommandLineSyncAvailabilityAdapter final : public CommandLineSyncAvailability {
public:
    // Neither may be null.
    CommandLineSyncAvailabilityAdapter(std::shared_ptr<ConnectionMonitor> monitor, std::shared_ptr<DKDrivesService> drivesService)
        : m_monitor(std::move(monitor)), m_drivesService(std::move(drivesService))
    {
    }

    bool isInterfaceEnabled() override { return m_monitor->isInterfaceEnabled(); }
    bool isSyncEnabled() override { return m_monitor->isSyncEnabled(); }
    bool isAnyDriveMounted() override { return m_drivesService->isAnyDriveMounted(); }
    void setSyncAvailability(bool enabled) override { m_monitor->setSyncAvailabilityWithState(enabled); }

private:
    // Set once in the constructor.
    const std::shared_ptr<ConnectionMonitor> m_monitor;
    const std::shared_ptr<DKDrivesService> m_drivesService;
};
