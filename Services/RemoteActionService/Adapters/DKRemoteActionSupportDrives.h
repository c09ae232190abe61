// The remote actions' drives as the support-token fetcher's drives.
#pragma once

#include "Components/SupportLogs/Token/OVDrivesProvider.h"
#include "Services/RemoteActionService/DKRemoteActionDrivesSource.h"

// Thread-safe (the source is).
class DKRemoteActionSupportDrives final : public OVDrivesProvider {
public:
    explicit DKRemoteActionSupportDrives(std::shared_ptr<DKRemoteActionDrivesSource> drives) : m_drives(std::move(drives)) {}
    std::vector<std::shared_ptr<const Drive>> configuredDrives() const override
    {
        std::vector<std::shared_ptr<const Drive>> drives;
        for (auto& drive : m_drives->loadedDrives())
            drives.push_back(std::move(drive));
        return drives;
    }

private:
    const std::shared_ptr<DKRemoteActionDrivesSource> m_drives;
};
