/*
 * Simulates the drive services in memory for the test harness. The lists, delays and notifier live
 * in one shared World, which the mock, its configure forms and its delayed blocks all hold.
 * Connects, disconnects and logins finish later on the main queue, while forced disconnects,
 * removals and saves change the lists within the call. Drives are matched by UUID and not by
 * object, so an operation still finds its drive after a save has replaced the list entry. Changes
 * reach the pages and the tab bar through the one notifier.
 */
#include "Components/DrivesSettings/DriveProviderMock.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "Common/Logger/Logger.h"
#include "Common/Unicode/Unicode.h"
#include "Components/UIKit/FolderPicker/FolderPickerLocation.h"
#include "Components/UIKit/TestHarness/ScenarioDecoding.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Identifiers/UUIDString.h"

namespace {
// The longest label a drive may carry, in user-perceived characters.
constexpr std::size_t kLongestLabel = 10;
// The drive configurer's label codes.
enum LabelStatus { labelValid = 0, labelInUse = 1, labelTooLong = 2, labelInvalid = 3 };
}  // namespace

// Owned through shared pointers, so a block still waiting for its delay can finish after the mock
// itself is gone.
struct DriveProviderMock::World {
    std::vector<DrivesListItem> pendingDrives;
    std::vector<DrivesListItem> drives;
    std::int64_t unsyncedFiles = 0;
    std::map<std::string, std::int64_t> pendingUploads;  // drive UUID -> files not yet uploaded
    bool shouldForceEject = false;
    std::chrono::milliseconds connectingDelay{0};
    std::chrono::milliseconds disconnectingDelay{0};
    std::shared_ptr<RefreshNotifier> drivesNotifier = RefreshNotifier::create();

    // The listed drive with the drive's UUID, if any.
    DrivesListItem* find(const Drive& drive)
    {
        // The pointer returned below points into the vector, so it must not be kept across an
        // insertion or removal.
        auto found = std::find_if(drives.begin(), drives.end(),
                                  [&](const DrivesListItem& item) { return item.drive && item.drive->driveUUID == drive.driveUUID; });
        return found == drives.end() ? nullptr : &*found;
    }
    // Sets the listed drive's mount flag (if it is listed) and tells the change.
    void setMounted(const Drive& drive, bool mounted)
    {
        // The mount state is kept twice, in the shared Drive object and in the list item, and both
        // must change together: configuredDrives() and drives() read the item's flag, while
        // holders of the Drive see its own.
        if (auto* item = find(drive)) {
            item->drive->mountStatus = mounted;
            item->mounted = mounted;
        }
        drivesNotifier->notify();
    }
};

namespace {

using World = DriveProviderMock::World;

// On the main queue after the delay (none: on its next turn, after the call has returned).
void afterDelay(std::chrono::milliseconds delay, std::function<void()> block)
{
    // A zero delay still goes through the queue, so callers meet the same asynchronous order
    // whatever the scenario sets.
    if (delay.count() > 0)
        DispatchQueue::main()->after(delay, std::move(block));
    else
        DispatchQueue::main()->async(std::move(block));
}

// The configure form of one drive.
class WorldConfigurer final : public DriveConfiguring {
public:
    WorldConfigurer(std::shared_ptr<World> world, std::shared_ptr<Drive> drive) : m_world(std::move(world)), m_drive(std::move(drive)) {}
    int validateLabel(const std::string& label) const override
    {
        if (label.empty())
            return labelInvalid;
        // Counted in graphemes and not bytes: ten accented letters pass although they take more
        // than ten bytes in UTF-8, and an eleventh gives 2. Length is tested before the name
        // clash, so a label that is too long never answers 1.
        if (Unicode::graphemeCount(label) > kLongestLabel)
            return labelTooLong;
        // The drive's own entry is skipped by UUID, so saving it under its present name is valid.
        for (const auto& item : m_world->drives)
            if (item.drive && item.drive->driveUUID != m_drive->driveUUID && item.drive->driveName == label)
                return labelInUse;
        return labelValid;
    }
    std::optional<std::string> validateCloudStartPath(const std::string& path) const override
    {
        // Validation only accepts or refuses: an accepted path is returned exactly as it was
        // given, not normalised.
        if (!FolderPickerLocation::isSubpath(path, m_drive->mountPoint))
            return std::nullopt;
        return path;
    }
    void save(const std::string& label, const std::string& cloudStartPath, std::function<void(Status)> completion) override
    {
        const auto& given = *m_drive;
        if (auto* item = m_world->find(given)) {
            // The new drive keeps the UUID, so later calls with the old object still find this
            // entry. The form goes on holding the drive it was opened with, so a second save again
            // takes the other fields from that one.
            auto saved = Drive::make(label, given.driveUUID, given.mountPoint, given.offlinePath, given.username, given.domainURLString,
                                     given.actualDomainURLString, given.deviceID, cloudStartPath, std::nullopt);
            *item = DrivesListItem::ofDrive(saved, false);
            m_world->drivesNotifier->notify();
        }
        // Runs also when the drive is no longer listed, in which case nothing was saved; the
        // status is a default one either way.
        if (completion)
            completion({});
    }

private:
    const std::shared_ptr<World> m_world;
    const std::shared_ptr<Drive> m_drive;
};

}  // namespace

std::shared_ptr<DriveProviderMock> DriveProviderMock::make(const DrivesScenario& drivesScenario)
{
    auto world = std::make_shared<World>();
    for (const auto& drive : drivesScenario.drives) {
        // Copied because setMounted() writes to the Drive object; sharing it would change the
        // scenario's own drives, and with them any other mock made from the same scenario.
        auto copy = std::make_shared<Drive>(*drive);
        world->drives.push_back(DrivesListItem::ofDrive(copy, copy->mountStatus));
    }
    for (const auto& pending : drivesScenario.pendingDrives)
        world->pendingDrives.push_back(DrivesListItem::ofPendingDrive({pending.driveID, pending.driveName, pending.domain}));
    world->unsyncedFiles = drivesScenario.unsyncedFiles;
    world->shouldForceEject = drivesScenario.shouldForceEject;
    world->connectingDelay = drivesScenario.connectingDelay;
    world->disconnectingDelay = drivesScenario.disconnectingDelay;
    world->pendingUploads = drivesScenario.pendingUploads;
    return std::shared_ptr<DriveProviderMock>(new DriveProviderMock(std::move(world)));
}

std::shared_ptr<DriveProviderMock> DriveProviderMock::make(const nlohmann::json& drivesScenario)
{
    auto drives = scenariodecoding::decodeOverDefault<DrivesScenario>(drivesScenario, "drivesScenario");
    if (!drives)
        Logger::sharedLogger()->error("Test harness: the drives scenario is rejected; the default one is used", {{"error", drives.error().message}});
    // The first dereference opens the decoding result, the second the scenario it points to.
    return make(drives ? **drives : *DrivesScenario::defaultScenario());
}

DriveProviderMock::DriveProviderMock(std::shared_ptr<World> world)
    : m_world(std::move(world)), m_onChange(std::make_shared<std::function<void()>>())
{
    // The block captures the shared function holder and not the mock. It reads the holder at each
    // change, so a handler set later through setOnChange() is used without registering again, and
    // none is called while it is empty.
    m_onChangeToken = m_world->drivesNotifier->registerBlock([onChange = m_onChange] {
        if (*onChange)
            (*onChange)();
    });
}

const std::shared_ptr<RefreshNotifier>& DriveProviderMock::refreshNotifier() const { return m_world->drivesNotifier; }

void DriveProviderMock::load(const ResultsPage&, Provider<DrivesListItem>::Completion completion)
{
    // The section is a copy of the lists, so later insertions and removals do not touch it; its
    // items still share their Drive objects with the mock.
    std::vector<DrivesListItem> section = m_world->pendingDrives;
    section.insert(section.end(), m_world->drives.begin(), m_world->drives.end());
    completion({std::move(section)}, std::nullopt);
}

void DriveProviderMock::connect(const std::shared_ptr<Drive>& drive, DriveConnecting::Completion completion)
{
    // The delay is read now, but the drive is looked up when the block runs. If it was removed in
    // between, no entry changes, yet listeners are notified and the answer is still success.
    afterDelay(m_world->connectingDelay, [world = m_world, drive, completion = std::move(completion)] {
        world->setMounted(*drive, true);
        if (completion)
            completion(true, std::nullopt);
    });
}

void DriveProviderMock::disconnect(const std::shared_ptr<Drive>& drive, bool, bool, DriveConnecting::Completion completion)
{
    afterDelay(m_world->disconnectingDelay, [world = m_world, drive, completion = std::move(completion)] {
        // Read when the answer is due, as a busy volume would be.
        if (world->shouldForceEject) {
            if (completion)
                completion(false, std::nullopt);
            return;
        }
        world->setMounted(*drive, false);
        if (completion)
            completion(true, std::nullopt);
    });
}

void DriveProviderMock::forceDisconnect(const std::shared_ptr<Drive>& drive, DriveConnecting::Completion completion)
{
    m_world->setMounted(*drive, false);
    if (completion)
        completion(true, std::nullopt);
}

void DriveProviderMock::remove(const std::shared_ptr<Drive>& drive, bool, DriveRemoving::Completion completion)
{
    // The number of erased entries decides both the notification and the result, so removing the
    // same drive twice succeeds once and then fails.
    auto removed = std::erase_if(m_world->drives, [&](const DrivesListItem& item) { return item.drive && item.drive->driveUUID == drive->driveUUID; });
    if (removed > 0)
        m_world->drivesNotifier->notify();
    if (completion)
        completion(removed > 0, std::nullopt);
}

void DriveProviderMock::removePendingDrive(const std::string& pendingDriveID, DriveRemoving::Completion completion)
{
    auto removed = std::erase_if(m_world->pendingDrives, [&](const DrivesListItem& item) { return item.driveID() == pendingDriveID; });
    if (removed > 0)
        m_world->drivesNotifier->notify();
    if (completion)
        completion(removed > 0, std::nullopt);
}

std::int64_t DriveProviderMock::numberOfUnsyncedFiles(const Drive& drive)
{
    // A drive's own entry wins over the general count, even when it is 0. With an entry of 3 for
    // one drive and a general count of 5, that drive answers 3 and the others 5.
    auto found = m_world->pendingUploads.find(drive.driveUUID);
    return found != m_world->pendingUploads.end() ? found->second : m_world->unsyncedFiles;
}

void DriveProviderMock::addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion)
{
    auto domain = context->domain();
    auto username = context->username();
    // This failure is answered within the call, before anything is listed, unlike the success,
    // which comes after the connecting delay.
    if (!domain || !username) {
        Logger::sharedLogger()->error("Test harness: a login without a domain or a user name adds no drive");
        return completion(false, std::nullopt);
    }
    // A fresh UUID for each login keeps two drives of the same workgroup apart in find(). A user
    // name provided by single sign-on is stored as an empty string.
    auto drive = Drive::make(domain->workgroup, makeUUIDString(), kAddedMountPoint, "some-offline_path",
                             username->kind == Username::Kind::ssoProvided ? std::string() : username->text, domain->url, domain->url,
                             "some-device-id", "", std::nullopt);
    // Listed at once, unmounted; mounted (and told) as a connect after the delay.
    m_world->drives.push_back(DrivesListItem::ofDrive(drive, false));
    // The block holds the same Drive object that was just listed, and the completion receives the
    // mount point as its second value.
    afterDelay(m_world->connectingDelay, [world = m_world, drive, completion = std::move(completion)] {
        world->setMounted(*drive, true);
        completion(true, std::string(kAddedMountPoint));
    });
}

void DriveProviderMock::completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion)
{
    // The login is treated as one for a new drive, so the drive added here has its own UUID and no
    // tie to the pending entry.
    addDriveWithLoginContext(context, std::move(completion));
}

std::shared_ptr<DriveConfiguring> DriveProviderMock::configurer(const std::shared_ptr<Drive>& drive)
{
    return std::make_shared<WorldConfigurer>(m_world, drive);
}

std::vector<MainTabBarDrive> DriveProviderMock::configuredDrives() const
{
    std::vector<MainTabBarDrive> drives;
    for (const auto& item : m_world->drives)
        drives.push_back({item.drive->driveName, item.mounted});
    return drives;
}

// Assigns into the shared holder instead of replacing it, since the registered block keeps a
// pointer to that same holder.
void DriveProviderMock::setOnChange(std::function<void()> onChange) { *m_onChange = std::move(onChange); }

std::vector<DrivesListItem> DriveProviderMock::listedDrives() const { return m_world->drives; }

std::vector<std::shared_ptr<Drive>> DriveProviderMock::drives(bool mountedOnly) const
{
    std::vector<std::shared_ptr<Drive>> drives;
    // Filters by the list item's flag, so a drive added by a login is left out of the mounted ones
    // until its connecting delay has passed.
    for (const auto& item : m_world->drives)
        if (item.mounted || !mountedOnly)
            drives.push_back(item.drive);
    return drives;
}
