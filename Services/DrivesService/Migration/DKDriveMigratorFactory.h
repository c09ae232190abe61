// Builds the drive migrator with the application's collaborators: the legacy stores over the working
// directory, the keychain the older settings may still sit in, the workgroup updater over the drives'
// backends, the service's base domain and the mount folder.
#pragma once

#include <memory>

#include "Components/DriveOperationCoordinators/DKDriveIdentifiersUpdater.h"
#include "Services/DrivesService/Migration/DKDriveMigrator.h"

class KeychainBackend;

// Stateless.
class DKDriveMigratorFactory {
public:
    // backendForDrive none: drives saved without account identifiers are completed later by the
    // connector. keychain none: the session's default keychain.
    static std::shared_ptr<DKDriveMigrator> driveMigratorWithDrivesService(
        std::shared_ptr<DKDrivesService> drivesService, DriveBackendProvider backendForDrive,
        std::shared_ptr<DriveReconnectPreferences> userDrivesPreferences,
        std::shared_ptr<KeychainBackend> keychain = nullptr);
};
