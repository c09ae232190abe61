// The test harness's world for the Drives and Offline folders pages, made from the test scenario's drives
// and offline folders: the drives (copies: the world changes their mount flags) and pending drives, each
// drive's files not yet uploaded ("pendingUploads", else "unsyncedFiles"), unmounts that fail so the
// forced eject is offered ("shouldForceEject"), the delays before a connect or disconnect completes, and
// the offline folders of the drives they name (a folder of no listed drive is left out). Its connector mounts and unmounts after the delays, its
// remover removes from the list, and every change notifies the providers, so the pages behave as over
// the real services. As the test harness's drive creator it adds a drive for every completed new-drive or
// pending-drive login (named after the domain's workgroup, at "some-mount-point"), mounted after the
// connecting delay; as its re-authenticator it never answers.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/OfflineFoldersEntry.h"
#include "Components/Authentication/Supervisor/DriveOperations.h"
#include "Components/DrivesSettings/DriveConnecting.h"
#include "Components/DrivesSettings/DriveFolderOpening.h"
#include "Components/DrivesSettings/DriveRemoving.h"
#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/DrivesSettings/OfflineFoldersManaging.h"
#include "Components/DrivesSettings/UnsyncedFilesCounting.h"
#include "Components/DrivesSettings/UploadingFilesMigrating.h"
#include "Components/UIKit/ConfigureDrive/DriveConfiguring.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/TestHarness/DrivesScenario.h"
#include "Components/UIKit/TestHarness/OfflineFoldersScenario.h"

// Main queue only.
class DrivesSettingsHarness {
public:
    struct World;

    static std::shared_ptr<DrivesSettingsHarness> make(const DrivesScenario& drivesScenario, const OfflineFoldersScenario& offlineFoldersScenario);
    // The same from the two sub-scenarios' JSON forms (each over its default); one that does not decode
    // is logged and its default is used.
    static std::shared_ptr<DrivesSettingsHarness> make(const nlohmann::json& drivesScenario, const nlohmann::json& offlineFoldersScenario);

    std::shared_ptr<Provider<DrivesListItem>> drivesProvider() const;
    // What the Drives page lists now: the drives (pending ones are not among them) with their mount state.
    std::vector<DrivesListItem> listedDrives() const;
    std::shared_ptr<Provider<OfflineFoldersEntry>> offlineFoldersProvider() const;
    std::shared_ptr<DriveConnecting> connector() const;
    std::shared_ptr<DriveRemoving> remover() const;
    std::shared_ptr<UnsyncedFilesCounting> unsyncedFilesCounter() const;
    std::shared_ptr<UploadingFilesMigrating> migrator() const;
    std::shared_ptr<DriveFolderOpening> folderOpener() const;
    std::shared_ptr<OfflineFoldersManaging> offlineFoldersManager() const;
    // Every label but "Taken" is free; saves succeed.
    std::shared_ptr<DriveConfiguring> configurer() const;
    // A login without a domain or a user name adds nothing and answers failure; the pending drive of a
    // completed pending-drive login stays listed.
    std::shared_ptr<OVDriveCreator> driveCreator() const;
    std::shared_ptr<OVDriveReauthenticator> driveReauthenticator() const;

private:
    explicit DrivesSettingsHarness(std::shared_ptr<World> world);
    // Set once in the constructor.
    const std::shared_ptr<World> m_world;
};
