// The test harness's drive provider: one object that answers every drive-side question of the Drives
// page, the home tab and the login mocks from the test scenario's drives. It lists the pending drives, then the drives (copies: it changes their mount flags); counts a
// drive's files not yet uploaded ("pendingUploads", else the harness's "unsyncedFiles"); connects and
// disconnects after the scenario's delays ("connectingDelay", "disconnectingDelay"), a disconnect failing
// while "shouldForceEject" is set, a forced one succeeding at once; removes drives and pending drives from
// its lists at once (one it does not list fails); validates and saves a drive's configuration (the saved
// drive replaces the listed one, unmounted); and, as the login mocks' drive creator, adds a drive for every
// completed new-drive or pending-drive login (named after the domain's workgroup, at "some-mount-point"),
// mounted after the connecting delay; as their re-authenticator it never answers. Every change of the
// drives is told through its refresh notifier and to the main tab bar, which it tells the drives by name
// with their mount state. No operation passes an error to a completion.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/Authentication/Supervisor/DriveOperations.h"
#include "Components/DrivesSettings/DriveConnecting.h"
#include "Components/DrivesSettings/DriveRemoving.h"
#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/DrivesSettings/UnsyncedFilesCounting.h"
#include "Components/UIKit/ConfigureDrive/DriveConfiguring.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/Main/MainTabBarDrivesSource.h"
#include "Components/UIKit/TestHarness/DrivesScenario.h"

// Main queue only: delayed answers come on the main queue, every other one at once on the caller's thread.
class DriveProviderMock final : public Provider<DrivesListItem>,
                                public DriveConnecting,
                                public DriveRemoving,
                                public UnsyncedFilesCounting,
                                public OVDriveCreator,
                                public OVDriveReauthenticator,
                                public MainTabBarDrivesSource,
                                public std::enable_shared_from_this<DriveProviderMock> {
public:
    struct World;
    // The mount point of a drive a login adds.
    static constexpr const char* kAddedMountPoint = "some-mount-point";

    static std::shared_ptr<DriveProviderMock> make(const DrivesScenario& drivesScenario);
    // The same from the sub-scenario's JSON form (over its default); one that does not decode is logged
    // and the default is used.
    static std::shared_ptr<DriveProviderMock> make(const nlohmann::json& drivesScenario);

    // The list: one section, the pending drives and then the drives, each in list order; the page is ignored.
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override;
    void load(const ResultsPage& page, Provider<DrivesListItem>::Completion completion) override;

    // After the connecting delay: mounted (also a drive not listed), told, success.
    void connect(const std::shared_ptr<Drive>& drive, DriveConnecting::Completion completion) override;
    // After the disconnecting delay: a failure that changes nothing while "shouldForceEject" is set, else
    // unmounted, told, success. The flags are not looked at.
    void disconnect(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, bool shouldReconnect, DriveConnecting::Completion completion) override;
    // At once: unmounted, told, success.
    void forceDisconnect(const std::shared_ptr<Drive>& drive, DriveConnecting::Completion completion) override;

    // At once: a drive (by UUID) or pending drive (by identifier) that is listed is removed and the change
    // told, with success; one that is not fails and changes nothing.
    void remove(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, DriveRemoving::Completion completion) override;
    void removePendingDrive(const std::string& pendingDriveID, DriveRemoving::Completion completion) override;

    std::int64_t numberOfUnsyncedFiles(const Drive& drive) override;

    // A login without a domain or a user name adds nothing and answers failure; the pending drive of a
    // completed pending-drive login stays listed.
    void addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override;
    void completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override;
    bool shouldAuthenticateWithLoginContext(const LoginContext&) override { return true; }
    void reauthenticateWithLoginContext(const LoginContextPtr&, DriveOperationCompletion) override {}

    // The configure form of one drive: a label is 3 (invalid) when empty, 2 (too long) over 10
    // user-perceived characters, 1 (in use) when another listed drive has exactly that name, else 0; a
    // cloud start path is valid at or below the drive's mount point (components compared without regard
    // to letter case); a save replaces the listed drive by one with the label and path, unmounted.
    std::shared_ptr<DriveConfiguring> configurer(const std::shared_ptr<Drive>& drive);

    // The main tab bar's drives: the listed drives by name, with their mount state; onChange after every change.
    std::vector<MainTabBarDrive> configuredDrives() const override;
    void setOnChange(std::function<void()> onChange) override;

    // What the Drives page lists now: the drives (pending ones are not among them) with their mount state.
    std::vector<DrivesListItem> listedDrives() const;
    // The drives now (or only the mounted ones), in list order: the mock's own objects, the same from call
    // to call (the search window's locations are told apart by their drive objects).
    std::vector<std::shared_ptr<Drive>> drives(bool mountedOnly) const;
    std::vector<std::shared_ptr<Drive>> mountedDrives() const { return drives(true); }
    // The mock in its roles.
    std::shared_ptr<Provider<DrivesListItem>> drivesProvider() { return shared_from_this(); }
    std::shared_ptr<DriveConnecting> connector() { return shared_from_this(); }
    std::shared_ptr<DriveRemoving> remover() { return shared_from_this(); }
    std::shared_ptr<UnsyncedFilesCounting> unsyncedFilesCounter() { return shared_from_this(); }
    std::shared_ptr<OVDriveCreator> driveCreator() { return shared_from_this(); }
    std::shared_ptr<OVDriveReauthenticator> driveReauthenticator() { return shared_from_this(); }

private:
    explicit DriveProviderMock(std::shared_ptr<World> world);
    // Set once in the constructor.
    const std::shared_ptr<World> m_world;
    const std::shared_ptr<std::function<void()>> m_onChange;  // the token's block reads it
    std::unique_ptr<RefreshToken> m_onChangeToken;
};
