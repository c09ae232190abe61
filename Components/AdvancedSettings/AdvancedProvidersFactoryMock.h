// The test harness's advanced providers factory, hosts supervisor and connected-folders refresher: one
// object that makes a drive's advanced window lists from the scenario and answers its actions. Its world
// is the drives scenario's "advanced" document: "hosts" (drive UUID -> host objects {"name", "url",
// "type", "status", "latency"}), "applianceDrives" (UUIDs of the drives the appliance is available to)
// and "connectedFolders" ({"driveUUID", "localPath", "cloudPath", "size"}). Each drive gets one hosts
// list and one connected-folders list, made on its first request. Switching to a host is at once (the
// drive's connected host follows), folders connect and disconnect in the list, and every change notifies
// the lists. A refresh of the hosts fails when the drives scenario says so ("shouldHostRefreshFail"),
// with connection issues while the status scenario is disconnected.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/AdvancedSettings/AdvancedProvidersFactory.h"
#include "Components/AdvancedSettings/ConnectedFolderOpening.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/AdvancedSettings/HostsSupervising.h"
#include "Components/UIKit/DataSource/Provider.h"

class Scenario;

// What the test harness's refreshes of the hosts answer: a failure when the drives scenario says so, with
// connection issues while the status scenario is disconnected.
struct HarnessHostsRefreshOutcome {
    bool shouldHostRefreshFail = false;
    bool connected = true;
};

// Main queue only.
class AdvancedProvidersFactoryMock final : public AdvancedProvidersFactory,
                                           public HostsSupervising,
                                           public ConnectedFoldersManaging,
                                           public std::enable_shared_from_this<AdvancedProvidersFactoryMock> {
public:
    struct World;
    using Drives = std::vector<std::shared_ptr<const Drive>>;
    using RefreshOutcome = HarnessHostsRefreshOutcome;

    // drives: the harness's drives (the connected folders' entries name them by UUID). Entries that do not
    // decode are left out (and logged).
    static std::shared_ptr<AdvancedProvidersFactoryMock> makeFromScenario(const Scenario& scenario, std::function<Drives()> drives);
    // The same from the "advanced" document alone.
    static std::shared_ptr<AdvancedProvidersFactoryMock> make(const nlohmann::json& advancedScenario, std::function<Drives()> drives,
                                                              RefreshOutcome refreshOutcome = {});

    // AdvancedProvidersFactory: the drive's lists, the same objects for every request with its UUID.
    std::shared_ptr<Provider<HostEntry>> hostsProviderFor(const std::shared_ptr<const Drive>& drive) override;
    std::shared_ptr<Provider<ConnectedFoldersEntry>> connectedFoldersProviderFor(const std::shared_ptr<const Drive>& drive) override;

    // HostsSupervising.
    void connectToHost(const HostEntry& host, const Drive& drive, std::function<void(bool switched)> completion) override;
    void refreshHostsForDrive(const Drive& drive) override;
    // Now; a failure of domain "com.orvane.uitests", code -1, "Failed to refresh" when the scenario says so.
    HostsRefreshState refreshStateForDrive(const Drive& drive) override;

    // ConnectedFoldersManaging.
    void refreshConnectedFolders(const std::string& driveId) override;
    void connectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source,
                       std::function<void(const Status&)> completion) override;
    void disconnectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source) override;

    // The mock in each of its roles.
    std::shared_ptr<Provider<HostEntry>> hostsProvider(const std::string& driveUUID);
    std::shared_ptr<HostsSupervising> hostsSupervisor() { return shared_from_this(); }
    std::shared_ptr<Provider<ConnectedFoldersEntry>> connectedFoldersProvider(const std::shared_ptr<const Drive>& drive);
    std::shared_ptr<ConnectedFoldersManaging> connectedFoldersManager() { return shared_from_this(); }
    std::shared_ptr<ConnectedFolderOpening> folderOpener() const;
    bool isApplianceAvailable(const Drive& drive) const;
    bool isConnectedCloudFolder(const std::string& cloudPath, const Drive& drive) const;

private:
    explicit AdvancedProvidersFactoryMock(std::shared_ptr<World> world);
    // Set once in the constructor.
    const std::shared_ptr<World> m_world;
    // Main queue: the lists made so far, by drive UUID.
    std::map<std::string, std::shared_ptr<Provider<HostEntry>>> m_hostsProviders;
    std::map<std::string, std::shared_ptr<Provider<ConnectedFoldersEntry>>> m_connectedFoldersProviders;
};
