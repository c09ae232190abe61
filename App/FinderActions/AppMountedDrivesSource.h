// The mounted drives of the drives service, as the UI-action service looks them up.
#pragma once

#include <memory>

#include "Services/UIActionService/DKUIActionDrivesSource.h"

class DKDrivesService;

// Thread-safe: all methods. Holds the drives service weakly (the application owns it).
class AppMountedDrivesSource final : public DKUIActionDrivesSource {
public:
    explicit AppMountedDrivesSource(std::weak_ptr<DKDrivesService> drivesService);
    std::vector<std::shared_ptr<Drive>> mountedDrives() const override;
    std::vector<std::shared_ptr<Drive>> configuredDrives() const override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKDrivesService> m_drivesService;
};
