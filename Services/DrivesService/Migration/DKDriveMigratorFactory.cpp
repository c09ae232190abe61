// The drive migrator's factory.
#include "Services/DrivesService/Migration/DKDriveMigratorFactory.h"

#include <filesystem>
#include <utility>

#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Common/FileManager/DKFileManager.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/Authentication/Keychain/KeychainBackend.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Services/DrivesService/Migration/DKDrivesStorage.h"
#include "Services/DrivesService/Migration/OrvaneDriveSettingsStorage.h"

std::shared_ptr<DKDriveMigrator> DKDriveMigratorFactory::driveMigratorWithDrivesService(
    std::shared_ptr<DKDrivesService> drivesService, DriveBackendProvider backendForDrive,
    std::shared_ptr<DriveReconnectPreferences> userDrivesPreferences, std::shared_ptr<KeychainBackend> keychain)
{
    auto fileManager = std::make_shared<DKFileManager>();
    auto workingDirectory = std::make_shared<const OrvaneDriveWorkingDirectory>(fileManager);
    if (!keychain) {
        auto support = ApplicationSupportPaths::supportFolder().value_or(std::filesystem::path());
        keychain = KeychainBackend::makeDefault(support / "Private" / "Keychain");
    }
    DKDriveMigrator::Collaborators parts;
    parts.legacyStorage = std::make_shared<DKDrivesStorage>(fileManager, std::make_shared<DKKeyedArchiving>(), workingDirectory);
    parts.legacySettingsStorage = std::make_shared<OrvaneDriveSettingsStorage>(workingDirectory, std::move(keychain));
    if (backendForDrive)
        parts.workgroupUpdater = std::make_shared<const DKWorkgroupUpdater>(drivesService, std::move(backendForDrive));
    parts.drivesService = std::move(drivesService);
    parts.workingDirectoryManager = workingDirectory;
    parts.orvaneDomain = OrvaneDomain::shared().domain();
    parts.mountPoint = std::make_shared<const OVMountPoint>();
    parts.fileManager = fileManager;
    parts.userDrivesPreferences = std::move(userDrivesPreferences);
    parts.migrationQueue = DispatchQueue::createSerial(DKDriveMigrator::kMigrationQueueLabel);
    return DKDriveMigrator::create(std::move(parts));
}
