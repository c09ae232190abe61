/*
 * Hands out what the daemon's threads share by copying it under one mutex, so callers use the
 * result with the mutex free. A copied shared_ptr keeps its object alive even if the member is
 * reset meanwhile; the components factory is lent as a plain pointer instead. The cache folders
 * are worked out from such copies, and user notifications get their JSON form here.
 */
#include "FileSystem/Lifecycle/DaemonState.h"

#include <unistd.h>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotifier.h"
#include "FileSystem/Lifecycle/DaemonMountComponentsFactory.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounter.h"
#include "FileSystem/Networking/ApplicationReachability.h"
#include "FileSystem/Networking/OVHybridNetworkingBridge.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "Platform/Paths/HomeFolder.h"
#include "Platform/Text/Base64.h"

namespace daemonlifecycle {

DaemonState::DaemonState() = default;

// Defined here because the unique_ptr members need the complete types to delete them, and the
// header only declares those.
DaemonState::~DaemonState() = default;

std::shared_ptr<OrvaneDriveClient> DaemonState::client() const
{
    MutexLock lock(mutex);
    // The copy is made before `lock` is destroyed, so it is still guarded.
    return orvaneDriveClient;
}

std::shared_ptr<DKOrvaneDriveNotifier> DaemonState::notifier() const
{
    MutexLock lock(mutex);
    return orvaneDriveNotifier;
}

std::shared_ptr<OVHybridNetworkingBridge> DaemonState::networkingBridge() const
{
    MutexLock lock(mutex);
    return bridge;
}

std::shared_ptr<DaemonConnectionMonitor> DaemonState::connectionMonitor() const
{
    MutexLock lock(mutex);
    return daemonConnectionMonitor;
}

std::shared_ptr<DKOrvaneDriveNotificationHandlerDispatcher> DaemonState::notificationHandlerDispatcher() const
{
    MutexLock lock(mutex);
    return notificationHandlers;
}

DaemonMountComponentsFactory* DaemonState::componentsFactory() const
{
    MutexLock lock(mutex);
    return components.get();  // destroyed only by the shutdown's last step, after termination
}

std::string DaemonState::driveName() const
{
    MutexLock lock(mutex);
    return name;
}

std::string DaemonState::driveUUID() const
{
    MutexLock lock(mutex);
    return uuid;
}

std::optional<DriveCacheCleaner::Paths> DaemonState::cachePaths() const
{
    std::string drive, id;
    {
        // One lock for both keeps name and id a matching pair; it ends before the folder lookups,
        // which need only the copies and the launch-time `workingDirectory`.
        MutexLock lock(mutex);
        drive = name;
        id = uuid;
    }
    auto user = HomeFolder::loginName();
    auto cache = workingDirectory->cacheFolderDirectory(drive, id, user);
    auto temp = workingDirectory->tempCacheFolderDirectory(drive, id, user);
    if (!cache || !temp)
        return std::nullopt;
    return DriveCacheCleaner::Paths{*cache, *temp, drive};
}

nlohmann::json userNotificationJSON(const std::string& title, const std::string& body, const nlohmann::json& userInfo)
{
    // Pairs that each start with a string make this a JSON object, not an array. An empty
    // `userInfo` is encoded from the text "{}".
    return {{"title", title}, {"body", body}, {"userInfo", Base64::encode(userInfo.dump())}};
}

}  // namespace daemonlifecycle
