/*
 * Serves the advanced window's hosts and connected folders from scenario JSON, so the test harness
 * can run it with no drives service behind it. The scenario is first merged into one list per
 * drive UUID, and from these a provider is built for a drive when it is first asked for and then
 * kept. Since every later request gets the same provider, folder changes and host reload notices
 * reach the lists already on show. Host actions answer later on the main queue, while folder
 * actions take effect before the call returns.
 */
#include "Components/AdvancedSettings/AdvancedProvidersFactoryMock.h"

#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// Opens nothing: each request ends as a log line with the path that would have been opened.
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

// The object of drive UUIDs to lists under the key, lists that are not lists left out.
nlohmann::json listsByDrive(const nlohmann::json& document, const char* key)
{
    // Anything of the wrong shape gives an empty object or is skipped, so callers can iterate
    // without checks. {"hosts": {"A": [1], "B": 5}} under "hosts" gives {"A": [1]}.
    nlohmann::json lists = nlohmann::json::object();
    if (!document.is_object() || !document.contains(key) || !document.at(key).is_object())
        return lists;
    for (const auto& [uuid, list] : document.at(key).items())
        if (list.is_array())
            lists[uuid] = list;
    return lists;
}

void append(nlohmann::json& lists, const std::string& uuid, const nlohmann::json& row)
{
    // The array is made explicitly for a UUID seen for the first time, so a drive named only in
    // the "advanced" part gets a list too.
    if (!lists.contains(uuid))
        lists[uuid] = nlohmann::json::array();
    lists[uuid].push_back(row);
}

}  // namespace

std::shared_ptr<AdvancedProvidersFactoryMock> AdvancedProvidersFactoryMock::makeFromScenario(const Scenario& scenario,
                                                                                             std::chrono::milliseconds hostsAnswerDelay)
{
    // Both the drives scenario and the status scenario must be present, as they are dereferenced
    // without a test. A status that does not mention "connected" counts as connected.
    const auto& drivesScenario = *scenario.drivesScenario();
    nlohmann::json document = {{"hosts", drivesScenario.hosts}, {"connectedFolders", drivesScenario.connectedFolders}};
    if (!drivesScenario.advanced.is_null())
        document["advanced"] = drivesScenario.advanced;
    return make(document, {drivesScenario.shouldHostRefreshFail, scenario.statusScenario()->statusInfo.value("connected", true)},
                hostsAnswerDelay);
}

std::shared_ptr<AdvancedProvidersFactoryMock> AdvancedProvidersFactoryMock::make(const nlohmann::json& drivesScenario, RefreshOutcome refreshOutcome,
                                                                                 std::chrono::milliseconds hostsAnswerDelay)
{
    auto hosts = listsByDrive(drivesScenario, "hosts");
    auto folders = listsByDrive(drivesScenario, "connectedFolders");
    std::vector<std::string> applianceDrives;
    // value() throws on anything but an object, hence the test before it; a null result simply
    // fails the is_object() checks further down.
    const auto advanced = drivesScenario.is_object() ? drivesScenario.value("advanced", nlohmann::json()) : nlohmann::json();
    // The merged lists get a name because items() refers to the object it walks; a temporary would
    // be gone before the loop body ran. Extra hosts go after the plain ones: {"A": [h1]} with an
    // advanced {"A": [h2], "B": [h3]} gives {"A": [h1, h2], "B": [h3]}.
    const auto advancedHosts = listsByDrive(advanced, "hosts");
    for (const auto& [uuid, list] : advancedHosts.items())
        for (const auto& host : list)
            append(hosts, uuid, host);
    // Unlike the plain lists, which are grouped by drive, these folders form one flat array in
    // which each row names its drive under "driveUUID". A row without a text there cannot be
    // assigned, so it is logged and skipped while the rest still load.
    if (advanced.is_object() && advanced.contains("connectedFolders") && advanced.at("connectedFolders").is_array())
        for (const auto& row : advanced.at("connectedFolders")) {
            if (!row.is_object() || !row.value("driveUUID", nlohmann::json()).is_string()) {
                Logger::sharedLogger()->error("Test harness: connected folder left out", {{"folder", row}});
                continue;
            }
            append(folders, row.at("driveUUID").get<std::string>(), row);
        }
    if (advanced.is_object() && advanced.contains("applianceDrives") && advanced.at("applianceDrives").is_array())
        for (const auto& uuid : advanced.at("applianceDrives"))
            if (uuid.is_string())
                applianceDrives.push_back(uuid.get<std::string>());
    // Ownership by a shared_ptr is needed from the start, because reloadHostsLater() relies on
    // weak_from_this().
    return std::shared_ptr<AdvancedProvidersFactoryMock>(new AdvancedProvidersFactoryMock(
        std::move(hosts), std::move(folders), std::move(applianceDrives), refreshOutcome, hostsAnswerDelay));
}

AdvancedProvidersFactoryMock::AdvancedProvidersFactoryMock(nlohmann::json hostsByDrive, nlohmann::json foldersByDrive,
                                                           std::vector<std::string> applianceDrives, RefreshOutcome refreshOutcome,
                                                           std::chrono::milliseconds hostsAnswerDelay)
    : m_hostsByDrive(std::move(hostsByDrive)),
      m_foldersByDrive(std::move(foldersByDrive)),
      m_applianceDrives(std::move(applianceDrives)),
      m_refreshOutcome(refreshOutcome),
      m_hostsAnswerDelay(hostsAnswerDelay)
{
}

std::shared_ptr<Provider<HostEntry>> AdvancedProvidersFactoryMock::hostsProviderFor(const std::shared_ptr<const Drive>& drive)
{
    return drive ? hostsProvider(*drive) : nullptr;
}

std::shared_ptr<Provider<ConnectedFoldersEntry>> AdvancedProvidersFactoryMock::connectedFoldersProviderFor(const std::shared_ptr<const Drive>& drive)
{
    return drive ? connectedFoldersProvider(*drive) : nullptr;
}

std::shared_ptr<HostsEntriesProviderMock> AdvancedProvidersFactoryMock::hostsProvider(const Drive& drive)
{
    // The reference points into the map, so filling it stores the provider for the next call. The
    // provider keeps its own copy of the drive from the first request; later calls with the same
    // UUID but other drive details still get that one.
    auto& provider = m_hostsProviders[drive.driveUUID];
    if (!provider)
        provider = std::make_shared<HostsEntriesProviderMock>(m_hostsByDrive, std::make_shared<const Drive>(drive));
    return provider;
}

std::shared_ptr<ConnectedFoldersEntriesProviderMock> AdvancedProvidersFactoryMock::connectedFoldersProvider(const Drive& drive)
{
    // Sharing one provider per UUID is what makes connectFolder() and disconnectFolder() visible
    // in a list handed out earlier, and lets isConnectedCloudFolder() see their changes.
    auto& provider = m_connectedFoldersProviders[drive.driveUUID];
    if (!provider)
        provider = std::make_shared<ConnectedFoldersEntriesProviderMock>(m_foldersByDrive, std::make_shared<const Drive>(drive));
    return provider;
}

void AdvancedProvidersFactoryMock::reloadHostsLater(const Drive& drive, std::function<void()> then)
{
    std::weak_ptr<AdvancedProvidersFactoryMock> weakSelf = weak_from_this();
    // The drive is copied into the block because the caller's reference may be gone when the delay
    // ends. The weak reference lets the factory go away meanwhile: the reload is then dropped, but
    // the follow-up still runs, so a waiting caller gets its answer.
    DispatchQueue::main()->after(m_hostsAnswerDelay, [weakSelf, drive, then = std::move(then)] {
        if (auto self = weakSelf.lock())
            self->hostsProvider(drive)->refreshNotifier()->notify();
        if (then)
            then();
    });
}

void AdvancedProvidersFactoryMock::connectToHost(const HostEntry& host, const Drive& drive, std::function<void(bool)> completion)
{
    Logger::sharedLogger()->info("Test harness: connect drive to host", {{"drive", drive.driveName}, {"url", host.url}});
    // No host is contacted and the host lists stay as they were. The completion gets false for any
    // host, after the list has been told to reload.
    reloadHostsLater(drive, [completion = std::move(completion)] {
        if (completion)
            completion(false);
    });
}

void AdvancedProvidersFactoryMock::refreshHostsForDrive(const Drive& drive)
{
    Logger::sharedLogger()->info("Test harness: refresh hosts", {{"drive", drive.driveName}});
    reloadHostsLater(drive, nullptr);
}

HostsRefreshState AdvancedProvidersFactoryMock::refreshStateForDrive(const Drive&)
{
    // The outcome was fixed when the factory was made and is the same for every drive; only the
    // timestamp is new on each call. With {true, false} the answer is a failure whose second
    // argument is true; with {false, false} it is a success, as the connection counts only for
    // failures.
    const auto now = std::chrono::system_clock::now();
    if (m_refreshOutcome.shouldHostRefreshFail)
        return HostsRefreshState::failureWithTimestamp(now, !m_refreshOutcome.connected,
                                                       Error::make("com.orvane.uitests", -1, AdvancedStrings::refreshFailed()));
    return HostsRefreshState::successWithTimestamp(now);
}

// Nothing to fetch: connecting and disconnecting change the lists directly.
void AdvancedProvidersFactoryMock::refreshConnectedFolders(const std::string&) {}

void AdvancedProvidersFactoryMock::connectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int,
                                                 std::function<void(const Status&)> completion)
{
    // The last argument of the request is ignored and 0 is passed on instead. The folder is added
    // before the completion runs, so a caller that looks at the list from there finds it already
    // updated.
    connectedFoldersProvider(drive)->add(ConnectedFolder(localPath, cloudPath), 0);
    if (completion)
        completion({});
}

void AdvancedProvidersFactoryMock::disconnectFolder(const std::string& localPath, const std::string&, const Drive& drive, int)
{
    // The local path alone picks the folder to remove; the cloud path and the number are not
    // looked at.
    connectedFoldersProvider(drive)->remove(localPath);
}

std::shared_ptr<ConnectedFolderOpening> AdvancedProvidersFactoryMock::folderOpener() const { return std::make_shared<LoggingOpener>(); }

bool AdvancedProvidersFactoryMock::isApplianceAvailable(const Drive& drive) const
{
    return std::find(m_applianceDrives.begin(), m_applianceDrives.end(), drive.driveUUID) != m_applianceDrives.end();
}

bool AdvancedProvidersFactoryMock::isConnectedCloudFolder(const std::string& cloudPath, const Drive& drive)
{
    // Asking may create the drive's provider, so a query made before any list was shown still
    // answers from the scenario's folders.
    return connectedFoldersProvider(drive)->hasCloudFolder(cloudPath);
}
