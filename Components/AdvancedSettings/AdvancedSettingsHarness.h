// The test harness's world for drives' advanced windows, read from the scenario's "advancedScenario":
// "hosts" (drive UUID -> host objects {"name", "url", "type", "status", "latency"}), "applianceDrives"
// (UUIDs of the drives the appliance is available to) and "connectedFolders" ({"driveUUID", "localPath",
// "cloudPath", "size"}). Its supervisor switches at once (the drive's connected host follows), its manager
// connects and disconnects in the list, and every change notifies the providers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/AdvancedSettings/ConnectedFolderOpening.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/AdvancedSettings/HostsSupervising.h"
#include "Components/UIKit/DataSource/Provider.h"

// Main queue only.
class AdvancedSettingsHarness {
public:
    struct World;
    using Drives = std::vector<std::shared_ptr<const Drive>>;

    // drives: the harness's drives (the connected folders' entries name them by UUID). Entries that do not
    // decode are left out (and logged).
    static std::shared_ptr<AdvancedSettingsHarness> make(const nlohmann::json& advancedScenario, std::function<Drives()> drives);

    std::shared_ptr<Provider<HostEntry>> hostsProvider(const std::string& driveUUID) const;
    std::shared_ptr<HostsSupervising> hostsSupervisor() const;
    std::shared_ptr<Provider<ConnectedFoldersEntry>> connectedFoldersProvider(const std::shared_ptr<const Drive>& drive) const;
    std::shared_ptr<ConnectedFoldersManaging> connectedFoldersManager() const;
    std::shared_ptr<ConnectedFolderOpening> folderOpener() const;
    bool isApplianceAvailable(const Drive& drive) const;
    bool isConnectedCloudFolder(const std::string& cloudPath, const Drive& drive) const;

private:
    explicit AdvancedSettingsHarness(std::shared_ptr<World> world);
    // Set once in the constructor.
    const std::shared_ptr<World> m_world;
};
