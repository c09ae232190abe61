// Repairs account data that drives stored by older versions can lack, from the service: a token without
// a workgroup id or user id (DKWorkgroupUpdater), a user name that is really an e-mail address
// (DKUsernameUpdater). The connector runs both before every connection through DKDriveIdentifiersUpdater;
// a failed repair never prevents the connection.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Common/Models/Drive.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Platform/Error.h"

// The backend of a stored drive (the backend provider's backendForDrive).
using DriveBackendProvider = std::function<std::shared_ptr<OVBackendService>(const Drive& drive)>;
// True when nothing was needed or the drive was updated and saved; the error may be absent on failure.
using DriveUpdateCompletion = std::function<void(bool updated, std::optional<Error> error)>;

// Thread-safe: no state. The completion runs once: at once when nothing is needed, else where the backend
// answers or the drives service reports the save.
class DKWorkgroupUpdater {
public:
    DKWorkgroupUpdater(std::shared_ptr<DKDrivesService> drivesService, DriveBackendProvider backendForDrive);
    void updateWorkgroupForDrive(const std::shared_ptr<Drive>& drive, DriveUpdateCompletion completion) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const DriveBackendProvider m_backendForDrive;
};

class DKUsernameUpdater {
public:
    DKUsernameUpdater(std::shared_ptr<DKDrivesService> drivesService, DriveBackendProvider backendForDrive);
    void updateUsernameForDrive(const std::shared_ptr<Drive>& drive, DriveUpdateCompletion completion) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const DriveBackendProvider m_backendForDrive;
};

// The connector's step before a daemon starts: the workgroup update, then (when it succeeded) the
// user-name update, whose failure is only logged. Thread-safe.
class DKDriveIdentifiersUpdater final : public DKDriveIdentifiersUpdating {
public:
    DKDriveIdentifiersUpdater(std::shared_ptr<DKDrivesService> drivesService, DriveBackendProvider backendForDrive);
    void updateIdentifiers(const std::shared_ptr<Drive>& drive, std::function<void(Status)> completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<const DKWorkgroupUpdater> m_workgroupUpdater;
    const std::shared_ptr<const DKUsernameUpdater> m_usernameUpdater;
};
