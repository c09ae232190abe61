// The test harness's advanced providers factory, hosts supervisor and connected-folders refresher: one
// object that hands out each drive's advanced window lists, made on the drive's first request and the
// same objects for every later one: a `HostsEntriesProviderMock` over the drives scenario's "hosts" and a
// `ConnectedFoldersEntriesProviderMock` over its "connectedFolders" (drive UUID -> list each). The harness's
// "advanced" document of the drives scenario adds to both ("hosts" by drive UUID, "connectedFolders" rows
// naming their "driveUUID") and names the drives the appliance is available to ("applianceDrives").
// Switching to a host never switches: 5 seconds later the drive's hosts are told to reload and the switch
// answers false. A refresh of the hosts reloads them 5 seconds later; its state fails when the drives
// scenario says so ("shouldHostRefreshFail"), with connection issues while the status scenario is
// disconnected. Folders connected or disconnected in the window are added to or taken from the list.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Components/AdvancedSettings/AdvancedProvidersFactory.h"
#include "Components/AdvancedSettings/ConnectedFolderOpening.h"
#include "Components/AdvancedSettings/ConnectedFoldersEntriesProviderMock.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/AdvancedSettings/HostsEntriesProviderMock.h"
#include "Components/AdvancedSettings/HostsSupervising.h"

class Scenario;

// What the test harness's refreshes of the hosts answer: a failure when the drives scenario says so, with
// connection issues while the status scenario is disconnected.
struct HarnessHostsRefreshOutcome {
    bool shouldHostRefreshFail = false;
    bool connected = true;
};

// Main queue only; the delayed answers come on the main queue.
class AdvancedProvidersFactoryMock final : public AdvancedProvidersFactory,
                                           public HostsSupervising,
                                           public ConnectedFoldersManaging,
                                           public std::enable_shared_from_this<AdvancedProvidersFactoryMock> {
public:
    using RefreshOutcome = HarnessHostsRefreshOutcome;
    // How long a host switch and a refresh of the hosts take.
    static constexpr std::chrono::milliseconds kHostsAnswerDelay{5000};

    // The status scenario says whether a failed refresh has connection issues (its "connected").
    static std::shared_ptr<AdvancedProvidersFactoryMock> makeFromScenario(const Scenario& scenario,
                                                                          std::chrono::milliseconds hostsAnswerDelay = kHostsAnswerDelay);
    // The same from the drives scenario's JSON form: its "hosts", "connectedFolders" and "advanced".
    static std::shared_ptr<AdvancedProvidersFactoryMock> make(const nlohmann::json& drivesScenario, RefreshOutcome refreshOutcome = {},
                                                              std::chrono::milliseconds hostsAnswerDelay = kHostsAnswerDelay);

    // AdvancedProvidersFactory: the drive's lists, the same objects for every request with its UUID.
    std::shared_ptr<Provider<HostEntry>> hostsProviderFor(const std::shared_ptr<const Drive>& drive) override;
    std::shared_ptr<Provider<ConnectedFoldersEntry>> connectedFoldersProviderFor(const std::shared_ptr<const Drive>& drive) override;

    // HostsSupervising. The host is not looked at: after the delay, the drive's hosts are told to reload,
    // then the completion gets false (the host did not become the selected one).
    void connectToHost(const HostEntry& host, const Drive& drive, std::function<void(bool switched)> completion) override;
    // After the delay the drive's hosts are told to reload; the list stays as it is.
    void refreshHostsForDrive(const Drive& drive) override;
    // Now; a failure of domain "com.orvane.uitests", code -1, "Failed to refresh" when the scenario says so.
    HostsRefreshState refreshStateForDrive(const Drive& drive) override;

    // ConnectedFoldersManaging. A refresh does nothing; connecting appends the folder (success) and
    // disconnecting removes the drive's row with the local path, each telling the drive's list.
    void refreshConnectedFolders(const std::string& driveId) override;
    void connectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source,
                       std::function<void(const Status&)> completion) override;
    void disconnectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source) override;

    // The mock in each of its roles.
    std::shared_ptr<HostsEntriesProviderMock> hostsProvider(const Drive& drive);
    std::shared_ptr<HostsSupervising> hostsSupervisor() { return shared_from_this(); }
    std::shared_ptr<ConnectedFoldersEntriesProviderMock> connectedFoldersProvider(const Drive& drive);
    std::shared_ptr<ConnectedFoldersManaging> connectedFoldersManager() { return shared_from_this(); }
    // Opens nothing; logs what would open.
    std::shared_ptr<ConnectedFolderOpening> folderOpener() const;
    bool isApplianceAvailable(const Drive& drive) const;
    bool isConnectedCloudFolder(const std::string& cloudPath, const Drive& drive);

private:
    AdvancedProvidersFactoryMock(nlohmann::json hostsByDrive, nlohmann::json foldersByDrive, std::vector<std::string> applianceDrives,
                                 RefreshOutcome refreshOutcome, std::chrono::milliseconds hostsAnswerDelay);
    // Tells the drive's hosts to reload after the delay, then runs the block (if any).
    void reloadHostsLater(const Drive& drive, std::function<void()> then);

    // Set once in the constructor.
    const nlohmann::json m_hostsByDrive;    // drive UUID -> host objects
    const nlohmann::json m_foldersByDrive;  // drive UUID -> connected-folder rows
    const std::vector<std::string> m_applianceDrives;
    const RefreshOutcome m_refreshOutcome;
    const std::chrono::milliseconds m_hostsAnswerDelay;
    // Main queue only: the lists made so far, by drive UUID.
    std::map<std::string, std::shared_ptr<HostsEntriesProviderMock>> m_hostsProviders;
    std::map<std::string, std::shared_ptr<ConnectedFoldersEntriesProviderMock>> m_connectedFoldersProviders;
};
