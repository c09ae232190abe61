/*
 * Simulates the drive services in memory: one World holds the lists, counts, delays and notifiers,
 * and small adapters read or change it behind the services' interfaces. make fills the World from
 * the scenarios, and the accessors, the configurer's aside, wrap that same World in new adapters,
 * so a change made through one shows through the others. Changes of mount state, removals and
 * folder states end with a notification on the matching notifier, and the next load sees them.
 * Mounting, unmounting and removing finish later on the main queue, while the providers answer
 * inside the call.
 */
#include "Components/DrivesSettings/DrivesSettingsHarness.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "Common/Logger/Logger.h"
#include "Components/UIKit/TestHarness/ScenarioDecoding.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Identifiers/UUIDString.h"

// Adapters and queued blocks hold it by shared_ptr, so it lives until the last of them is gone,
// even past the harness. It has no lock, and the queued changes run on the main queue, so other
// access belongs there too.
struct DrivesSettingsHarness::World {
    std::vector<DrivesListItem> drives;
    std::vector<OfflineFoldersEntry> offlineFolders;
    std::int64_t unsyncedFiles = 0;
    std::map<std::string, std::int64_t> pendingUploads;  // drive UUID -> files not yet uploaded
    // Makes a plain disconnect fail, so that forceDisconnect is needed to unmount.
    bool shouldForceEject = false;
    std::chrono::milliseconds connectingDelay{0};
    std::chrono::milliseconds disconnectingDelay{0};
    std::shared_ptr<RefreshNotifier> drivesNotifier = RefreshNotifier::create();
    std::shared_ptr<RefreshNotifier> foldersNotifier = RefreshNotifier::create();

    void setMounted(const Drive& drive, bool mounted)
    {
        // The mount state is kept twice, in the shared Drive and in the row, and both must change
        // together, since DrivesListItem::status() goes by the row's flag. The notification
        // follows the loop, so a load it sets off gets the new state.
        for (auto& item : drives)
            if (item.drive && item.drive->driveUUID == drive.driveUUID) {
                item.drive->mountStatus = mounted;
                item.mounted = mounted;
            }
        drivesNotifier->notify();
    }
};

namespace {

using World = DrivesSettingsHarness::World;

// On the main queue after the delay (none: on its next turn).
void afterDelay(std::chrono::milliseconds delay, std::function<void()> block)
{
    // Even a zero delay goes through the queue, so the block does not run inside the caller's
    // call.
    if (delay.count() > 0)
        DispatchQueue::main()->after(delay, std::move(block));
    else
        DispatchQueue::main()->async(std::move(block));
}

// One provider for both lists: the pointer to member picks the World's list, and the notifier
// passed in must be the one notified for that list.
template <typename Entry>
class WorldProvider final : public Provider<Entry> {
public:
    WorldProvider(std::shared_ptr<World> world, std::shared_ptr<RefreshNotifier> notifier, std::vector<Entry> World::*list)
        : m_world(std::move(world)), m_notifier(std::move(notifier)), m_list(list)
    {
    }
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // The page is ignored: the whole list is copied into a single section, and the completion runs
    // before load returns.
    void load(const ResultsPage&, typename Provider<Entry>::Completion completion) override { completion({(*m_world).*m_list}, std::nullopt); }

private:
    const std::shared_ptr<World> m_world;
    const std::shared_ptr<RefreshNotifier> m_notifier;
    std::vector<Entry> World::*m_list;
};

class WorldConnector final : public DriveConnecting {
public:
    explicit WorldConnector(std::shared_ptr<World> world) : m_world(std::move(world)) {}
    void connect(const std::shared_ptr<Drive>& drive, Completion completion) override
    {
        answer(drive, true, true, m_world->connectingDelay, std::move(completion));
    }
    void disconnect(const std::shared_ptr<Drive>& drive, bool, bool, Completion completion) override
    {
        // shouldForceEject is read now, not after the delay. When it is set, the drive stays
        // mounted and the completion gets false with an error, whatever the two unnamed flags say.
        answer(drive, !m_world->shouldForceEject, false, m_world->disconnectingDelay, std::move(completion));
    }
    void forceDisconnect(const std::shared_ptr<Drive>& drive, Completion completion) override
    {
        answer(drive, true, false, m_world->disconnectingDelay, std::move(completion));
    }

private:
    // After the scenario's delay.
    void answer(const std::shared_ptr<Drive>& drive, bool success, bool mounted, std::chrono::milliseconds delay, Completion completion)
    {
        auto done = [world = m_world, drive, success, mounted, completion = std::move(completion)] {
            // The mount state changes before the completion runs, so a completion that loads the
            // list sees the result. A failure leaves the World as it was and sends no
            // notification.
            if (success)
                world->setMounted(*drive, mounted);
            if (completion)
                completion(success, success ? std::nullopt : std::optional(Error::make("com.tests.orvane", -1, "busy")));
        };
        afterDelay(delay, std::move(done));
    }
    const std::shared_ptr<World> m_world;
};

class WorldRemover final : public DriveRemoving {
public:
    explicit WorldRemover(std::shared_ptr<World> world) : m_world(std::move(world)) {}
    void remove(const std::shared_ptr<Drive>& drive, bool, Completion completion) override { drop(drive->driveID(), std::move(completion)); }
    void removePendingDrive(const std::string& id, Completion completion) override { drop(id, std::move(completion)); }

private:
    void drop(const std::string& id, Completion completion)
    {
        // The identifier is captured by value, since remove passes a reference obtained from the
        // Drive, and erasing the row may release that Drive.
        DispatchQueue::main()->async([world = m_world, id, completion = std::move(completion)] {
            // Drives and pending drives are matched by the same driveID(), so both removals share
            // this path. An identifier that matches no row still completes with success.
            std::erase_if(world->drives, [&](const DrivesListItem& item) { return item.driveID() == id; });
            world->drivesNotifier->notify();
            if (completion)
                completion(true, std::nullopt);
        });
    }
    const std::shared_ptr<World> m_world;
};

class WorldServices final : public UnsyncedFilesCounting, public UploadingFilesMigrating, public DriveFolderOpening, public OfflineFoldersManaging {
public:
    explicit WorldServices(std::shared_ptr<World> world) : m_world(std::move(world)) {}
    std::int64_t numberOfUnsyncedFiles(const Drive& drive) override
    {
        // An entry for the drive wins over the general count, even at zero: with unsyncedFiles 5
        // and an entry of 0 for one UUID, that drive reports 0 and a drive without an entry
        // reports 5.
        auto found = m_world->pendingUploads.find(drive.driveUUID);
        return found != m_world->pendingUploads.end() ? found->second : m_world->unsyncedFiles;
    }
    void migrateUploadingFiles(const std::shared_ptr<Drive>&, UploadingFilesMigrating::Completion completion) override
    {
        // Reports no error and leaves the counts alone, so numberOfUnsyncedFiles gives the same
        // answer afterwards. The completion is called unchecked and must be set.
        DispatchQueue::main()->async([completion = std::move(completion)] { completion(std::nullopt); });
    }
    void openDrive(const Drive& drive, DriveFolderOpening::Completion completion) override
    {
        Logger::sharedLogger()->info("Test harness: open drive", {{"drive", drive.driveName}});
        if (completion)
            completion(false);  // the harness opens no file manager: the window stays
    }
    void showInFinder(const std::string& path, const Drive& drive, DriveFolderOpening::Completion completion) override
    {
        Logger::sharedLogger()->info("Test harness: reveal folder", {{"drive", drive.driveName}, {"path", path}});
        if (completion)
            completion(false);
    }
    void unsubscribe(const std::vector<std::string>& paths, const Drive& drive) override
    {
        // Matching entries stay listed and only take the unsubscribing state, each rebuilt whole
        // from its old values. Both the drive and the exact path must match, so the same path on
        // another drive is untouched.
        for (auto& entry : m_world->offlineFolders)
            if (entry.drive().driveUUID == drive.driveUUID &&
                std::find(paths.begin(), paths.end(), entry.subscribedPath().path()) != paths.end())
                entry = OfflineFoldersEntry(entry.sharedDrive(), entry.subscribedPath(), entry.size(), OfflineFolderState::unsubscribing);
        m_world->foldersNotifier->notify();
    }

private:
    const std::shared_ptr<World> m_world;
};

class WorldDriveCreator final : public OVDriveCreator, public OVDriveReauthenticator {
public:
    static constexpr const char* kMountPoint = "some-mount-point";

    explicit WorldDriveCreator(std::shared_ptr<World> world) : m_world(std::move(world)) {}
    void addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        auto domain = context->domain();
        auto username = context->username();
        if (!domain || !username) {
            Logger::sharedLogger()->error("Test harness: a login without a domain or a user name adds no drive");
            return completion(false, std::nullopt);
        }
        // An ssoProvided user name is stored as empty text. The UUID string is made anew on each
        // call, and nothing looks for an existing row, so two logins with the same account list
        // two drives.
        auto drive = Drive::make(domain->workgroup, makeUUIDString(), kMountPoint, "some-offline_path",
                                 username->kind == Username::Kind::ssoProvided ? std::string() : username->text, domain->url,
                                 domain->url, "some-device-id", "", std::nullopt);
        // Listed at once, unmounted; mounted (and told) as a connect after the delay.
        m_world->drives.push_back(DrivesListItem::ofDrive(drive, false));
        // The row is already in the list, so setMounted can find it; its notification is what
        // announces the new drive, and it precedes the completion.
        auto mount = [world = m_world, drive, completion = std::move(completion)] {
            world->setMounted(*drive, true);
            completion(true, std::string(kMountPoint));
        };
        afterDelay(m_world->connectingDelay, std::move(mount));
    }
    void completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        addDriveWithLoginContext(context, std::move(completion));
    }
    bool shouldAuthenticateWithLoginContext(const LoginContext&) override { return true; }
    void reauthenticateWithLoginContext(const LoginContextPtr&, DriveOperationCompletion) override {}

private:
    const std::shared_ptr<World> m_world;
};

class WorldConfigurer final : public DriveConfiguring {
public:
    int validateLabel(const std::string& label) const override { return label == "Taken" ? 1 : 0; }
    std::optional<std::string> validateCloudStartPath(const std::string& path) const override { return path; }
    // Keeps nothing and completes inside the call with a default Status, so a saved label does not
    // appear in the World.
    void save(const std::string&, const std::string&, std::function<void(Status)> completion) override { completion({}); }
};

}  // namespace

std::shared_ptr<DrivesSettingsHarness> DrivesSettingsHarness::make(const DrivesScenario& drivesScenario,
                                                                   const OfflineFoldersScenario& offlineFoldersScenario)
{
    auto world = std::make_shared<World>();
    for (const auto& drive : drivesScenario.drives) {
        // Each drive is copied, so mounting and unmounting in the World does not alter the
        // scenario's own objects.
        auto copy = std::make_shared<Drive>(*drive);
        world->drives.push_back(DrivesListItem::ofDrive(copy, copy->mountStatus));
    }
    for (const auto& pending : drivesScenario.pendingDrives)
        world->drives.push_back(DrivesListItem::ofPendingDrive({pending.driveID, pending.driveName, pending.domain}));
    world->unsyncedFiles = drivesScenario.unsyncedFiles;
    world->shouldForceEject = drivesScenario.shouldForceEject;
    world->connectingDelay = drivesScenario.connectingDelay;
    world->disconnectingDelay = drivesScenario.disconnectingDelay;
    world->pendingUploads = drivesScenario.pendingUploads;
    for (const auto& folder : offlineFoldersScenario.offlineFolders) {
        // Folders refer to drives by name, so the drives must be listed first. With two drives of
        // one name the first is taken, and a pending drive's name does not match.
        auto found = std::find_if(world->drives.begin(), world->drives.end(),
                                  [&](const DrivesListItem& item) { return item.drive && item.drive->driveName == folder.driveName; });
        if (found == world->drives.end()) {
            Logger::sharedLogger()->error("Test harness: an offline folder of no listed drive left out", {{"drive", folder.driveName}});
            continue;
        }
        // The entry shares the row's Drive, so it sees mount changes too, and unsubscribe can
        // match it by UUID.
        world->offlineFolders.emplace_back(found->drive, SubscribedPath(folder.path), folder.size, folder.state);
    }
    return std::shared_ptr<DrivesSettingsHarness>(new DrivesSettingsHarness(std::move(world)));
}

std::shared_ptr<DrivesSettingsHarness> DrivesSettingsHarness::make(const nlohmann::json& drivesScenario,
                                                                   const nlohmann::json& offlineFoldersScenario)
{
    // The two scenarios are decoded apart: a rejected one falls back to its default while the
    // other is still used.
    auto drives = scenariodecoding::decodeOverDefault<DrivesScenario>(drivesScenario, "drivesScenario");
    if (!drives)
        Logger::sharedLogger()->error("Test harness: the drives scenario is rejected; the default one is used", {{"error", drives.error().message}});
    auto folders = scenariodecoding::decodeOverDefault<OfflineFoldersScenario>(offlineFoldersScenario, "offlineFoldersScenario");
    if (!folders)
        Logger::sharedLogger()->error("Test harness: the offline folders scenario is rejected; the default one is used",
                                      {{"error", folders.error().message}});
    return make(drives ? **drives : *DrivesScenario::defaultScenario(), folders ? **folders : *OfflineFoldersScenario::defaultScenario());
}

DrivesSettingsHarness::DrivesSettingsHarness(std::shared_ptr<World> world) : m_world(std::move(world)) {}

std::shared_ptr<Provider<DrivesListItem>> DrivesSettingsHarness::drivesProvider() const
{
    return std::make_shared<WorldProvider<DrivesListItem>>(m_world, m_world->drivesNotifier, &World::drives);
}

std::vector<DrivesListItem> DrivesSettingsHarness::listedDrives() const
{
    // The completion fills this local by reference, which works only because WorldProvider calls
    // it before load returns. The 100 in the page does not limit the result, as the provider
    // ignores the page; pending drives are left out.
    std::vector<DrivesListItem> listed;
    // The provider answers at once.
    drivesProvider()->load({100, 0}, [&listed](const auto& sections, const auto&) {
        for (const auto& section : sections)
            for (const auto& item : section)
                if (item.drive)
                    listed.push_back(item);
    });
    return listed;
}

std::shared_ptr<Provider<OfflineFoldersEntry>> DrivesSettingsHarness::offlineFoldersProvider() const
{
    return std::make_shared<WorldProvider<OfflineFoldersEntry>>(m_world, m_world->foldersNotifier, &World::offlineFolders);
}

std::shared_ptr<DriveConnecting> DrivesSettingsHarness::connector() const { return std::make_shared<WorldConnector>(m_world); }
std::shared_ptr<DriveRemoving> DrivesSettingsHarness::remover() const { return std::make_shared<WorldRemover>(m_world); }
std::shared_ptr<UnsyncedFilesCounting> DrivesSettingsHarness::unsyncedFilesCounter() const { return std::make_shared<WorldServices>(m_world); }
std::shared_ptr<UploadingFilesMigrating> DrivesSettingsHarness::migrator() const { return std::make_shared<WorldServices>(m_world); }
std::shared_ptr<DriveFolderOpening> DrivesSettingsHarness::folderOpener() const { return std::make_shared<WorldServices>(m_world); }
std::shared_ptr<OfflineFoldersManaging> DrivesSettingsHarness::offlineFoldersManager() const { return std::make_shared<WorldServices>(m_world); }
std::shared_ptr<DriveConfiguring> DrivesSettingsHarness::configurer() const { return std::make_shared<WorldConfigurer>(); }
std::shared_ptr<OVDriveCreator> DrivesSettingsHarness::driveCreator() const { return std::make_shared<WorldDriveCreator>(m_world); }
std::shared_ptr<OVDriveReauthenticator> DrivesSettingsHarness::driveReauthenticator() const
{
    return std::make_shared<WorldDriveCreator>(m_world);
}
