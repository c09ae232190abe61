#include "Components/AdvancedSettings/AdvancedProvidersFactoryMock.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/AdvancedSettings/ConnectedFolderPicker.h"
#include "Components/UIKit/TestHarness/Scenario.h"

struct AdvancedProvidersFactoryMock::World {
    std::function<Drives()> drives;
    RefreshOutcome refreshOutcome;
    std::map<std::string, std::vector<HostEntry>> hosts;
    std::vector<std::string> applianceDrives;
    struct Folder {
        std::string driveUUID;
        ConnectedFolder folder;
        std::int64_t size = 0;
    };
    std::vector<Folder> folders;
    std::shared_ptr<RefreshNotifier> hostsNotifier = RefreshNotifier::create();
    std::shared_ptr<RefreshNotifier> foldersNotifier = RefreshNotifier::create();
};

namespace {

using World = AdvancedProvidersFactoryMock::World;

class HarnessHostsProvider final : public Provider<HostEntry> {
public:
    HarnessHostsProvider(std::shared_ptr<World> world, std::string uuid) : m_world(std::move(world)), m_uuid(std::move(uuid)) {}
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_world->hostsNotifier; }
    void load(const ResultsPage&, Completion completion) override
    {
        auto found = m_world->hosts.find(m_uuid);
        completion({found == m_world->hosts.end() ? std::vector<HostEntry>() : found->second}, std::nullopt);
    }

private:
    const std::shared_ptr<World> m_world;
    const std::string m_uuid;
};

class HarnessFoldersProvider final : public Provider<ConnectedFoldersEntry> {
public:
    HarnessFoldersProvider(std::shared_ptr<World> world, std::shared_ptr<const Drive> drive) : m_world(std::move(world)), m_drive(std::move(drive)) {}
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_world->foldersNotifier; }
    void load(const ResultsPage&, Completion completion) override
    {
        std::vector<ConnectedFoldersEntry> entries;
        for (const auto& folder : m_world->folders)
            if (folder.driveUUID == m_drive->driveUUID)
                entries.emplace_back(m_drive, folder.folder, folder.size);
        completion({std::move(entries)}, std::nullopt);
    }

private:
    const std::shared_ptr<World> m_world;
    const std::shared_ptr<const Drive> m_drive;
};

class LoggingOpener final : public ConnectedFolderOpening {
public:
    void openLocalFolder(const std::string& localPath) override
    {
        Logger::sharedLogger()->info("Test harness: open local folder", {{"path", localPath}});
    }
    void openCloudFolder(const std::string& cloudPath, const Drive& drive) override
    {
        Logger::sharedLogger()->info("Test harness: open cloud folder", {{"path", cloudPath}, {"drive", drive.driveName}});
    }
};

}  // namespace

std::shared_ptr<AdvancedProvidersFactoryMock> AdvancedProvidersFactoryMock::makeFromScenario(const Scenario& scenario, std::function<Drives()> drives)
{
    const auto& drivesScenario = *scenario.drivesScenario();
    return make(drivesScenario.advanced, std::move(drives),
                {drivesScenario.shouldHostRefreshFail, scenario.statusScenario()->statusInfo.value("connected", true)});
}

std::shared_ptr<AdvancedProvidersFactoryMock> AdvancedProvidersFactoryMock::make(const nlohmann::json& scenario, std::function<Drives()> drives,
                                                                                 RefreshOutcome refreshOutcome)
{
    auto world = std::make_shared<World>();
    world->drives = drives ? std::move(drives) : [] { return Drives{}; };
    world->refreshOutcome = refreshOutcome;
    if (scenario.is_object() && scenario.contains("hosts") && scenario.at("hosts").is_object())
        for (const auto& [uuid, list] : scenario.at("hosts").items()) {
            if (!list.is_array())
                continue;
            for (const auto& object : list) {
                if (!object.is_object() || !object.value("name", nlohmann::json()).is_string() || !object.value("url", nlohmann::json()).is_string()) {
                    Logger::sharedLogger()->error("Test harness: host left out", {{"host", object}});
                    continue;
                }
                world->hosts[uuid].push_back(HostEntry{object.at("name").get<std::string>(), object.at("url").get<std::string>(),
                                                       object.value("type", std::int64_t{0}), object.value("status", std::int64_t{0}),
                                                       object.value("latency", nlohmann::json())});
            }
        }
    if (scenario.is_object() && scenario.contains("applianceDrives") && scenario.at("applianceDrives").is_array())
        for (const auto& uuid : scenario.at("applianceDrives"))
            if (uuid.is_string())
                world->applianceDrives.push_back(uuid.get<std::string>());
    if (scenario.is_object() && scenario.contains("connectedFolders") && scenario.at("connectedFolders").is_array())
        for (const auto& object : scenario.at("connectedFolders")) {
            if (!object.is_object() || !object.value("driveUUID", nlohmann::json()).is_string()) {
                Logger::sharedLogger()->error("Test harness: connected folder left out", {{"folder", object}});
                continue;
            }
            world->folders.push_back({object.at("driveUUID").get<std::string>(), ConnectedFolder::connectedFolderWithDictionary(object),
                                      object.value("size", std::int64_t{0})});
        }
    return std::shared_ptr<AdvancedProvidersFactoryMock>(new AdvancedProvidersFactoryMock(std::move(world)));
}

AdvancedProvidersFactoryMock::AdvancedProvidersFactoryMock(std::shared_ptr<World> world) : m_world(std::move(world)) {}

std::shared_ptr<Provider<HostEntry>> AdvancedProvidersFactoryMock::hostsProviderFor(const std::shared_ptr<const Drive>& drive)
{
    return drive ? hostsProvider(drive->driveUUID) : nullptr;
}

std::shared_ptr<Provider<ConnectedFoldersEntry>> AdvancedProvidersFactoryMock::connectedFoldersProviderFor(const std::shared_ptr<const Drive>& drive)
{
    return connectedFoldersProvider(drive);
}

std::shared_ptr<Provider<HostEntry>> AdvancedProvidersFactoryMock::hostsProvider(const std::string& driveUUID)
{
    auto& provider = m_hostsProviders[driveUUID];
    if (!provider)
        provider = std::make_shared<HarnessHostsProvider>(m_world, driveUUID);
    return provider;
}

std::shared_ptr<Provider<ConnectedFoldersEntry>> AdvancedProvidersFactoryMock::connectedFoldersProvider(const std::shared_ptr<const Drive>& drive)
{
    if (!drive)
        return nullptr;
    auto& provider = m_connectedFoldersProviders[drive->driveUUID];
    if (!provider)
        provider = std::make_shared<HarnessFoldersProvider>(m_world, drive);
    return provider;
}

void AdvancedProvidersFactoryMock::connectToHost(const HostEntry& host, const Drive& drive, std::function<void(bool)> completion)
{
    Logger::sharedLogger()->info("Test harness: connect drive to host", {{"drive", drive.driveName}, {"url", host.url}});
    for (const auto& shown : m_world->drives())
        if (shown && shown->driveUUID == drive.driveUUID)
            const_cast<Drive&>(*shown).connectedHost = DriveHost{host.name, host.url, host.type, 0};
    if (completion)
        completion(true);
    m_world->hostsNotifier->notify();
}

void AdvancedProvidersFactoryMock::refreshHostsForDrive(const Drive& drive)
{
    Logger::sharedLogger()->info("Test harness: refresh hosts", {{"drive", drive.driveName}});
    m_world->hostsNotifier->notify();
}

HostsRefreshState AdvancedProvidersFactoryMock::refreshStateForDrive(const Drive&)
{
    const auto now = std::chrono::system_clock::now();
    const auto& outcome = m_world->refreshOutcome;
    if (outcome.shouldHostRefreshFail)
        return HostsRefreshState::failureWithTimestamp(now, !outcome.connected,
                                                       Error::make("com.orvane.uitests", -1, AdvancedStrings::refreshFailed()));
    return HostsRefreshState::successWithTimestamp(now);
}

void AdvancedProvidersFactoryMock::refreshConnectedFolders(const std::string&) { m_world->foldersNotifier->notify(); }

void AdvancedProvidersFactoryMock::connectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int,
                                                 std::function<void(const Status&)> completion)
{
    m_world->folders.push_back({drive.driveUUID, ConnectedFolder(localPath, cloudPath), 0});
    if (completion)
        completion({});
    m_world->foldersNotifier->notify();
}

void AdvancedProvidersFactoryMock::disconnectFolder(const std::string& localPath, const std::string&, const Drive& drive, int)
{
    std::erase_if(m_world->folders, [&](const World::Folder& folder) {
        return folder.driveUUID == drive.driveUUID && folder.folder.localPath() == localPath;
    });
    m_world->foldersNotifier->notify();
}

std::shared_ptr<ConnectedFolderOpening> AdvancedProvidersFactoryMock::folderOpener() const { return std::make_shared<LoggingOpener>(); }

bool AdvancedProvidersFactoryMock::isApplianceAvailable(const Drive& drive) const
{
    return std::find(m_world->applianceDrives.begin(), m_world->applianceDrives.end(), drive.driveUUID) != m_world->applianceDrives.end();
}

bool AdvancedProvidersFactoryMock::isConnectedCloudFolder(const std::string& cloudPath, const Drive& drive) const
{
    for (const auto& folder : m_world->folders)
        if (folder.driveUUID == drive.driveUUID && ConnectedFolderPicker::liesIn(folder.folder.cloudPath(), cloudPath, true) &&
            ConnectedFolderPicker::liesIn(cloudPath, folder.folder.cloudPath(), true))
            return true;
    return false;
}
