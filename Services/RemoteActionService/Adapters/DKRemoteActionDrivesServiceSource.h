// The drives service as the remote actions' source of drives and tokens.
#pragma once

#include "Services/DrivesService/DKDrivesService.h"
#include "Services/RemoteActionService/DKRemoteActionDrivesSource.h"

// Thread-safe (the drives service is). Holds the service weakly: it outlives the remote actions.
class DKRemoteActionDrivesServiceSource final : public DKRemoteActionDrivesSource {
public:
    explicit DKRemoteActionDrivesServiceSource(std::weak_ptr<DKDrivesService> drivesService)
        : m_drivesService(std::move(drivesService))
    {
    }
    std::vector<std::shared_ptr<Drive>> loadedDrives() override
    {
        std::vector<std::shared_ptr<Drive>> drives;
        if (auto service = m_drivesService.lock())
            for (const auto& [uuid, drive] : service->loadedDrives())
                drives.push_back(drive);
        return drives;
    }
    Expected<Token> readTokenForDrive(const Drive& drive) override
    {
        auto service = m_drivesService.lock();
        if (!service)
            return makeUnexpected(Error::make("com.orvane.remote.action", -1, "No drives service"));
        return service->readTokenForDrive(drive);
    }

private:
    const std::weak_ptr<DKDrivesService> m_drivesService;
};
