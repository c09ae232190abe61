// The "offline_" call handlers.
#include "Services/OfflineFoldersService/DKOfflineServiceCallHandlers.h"

#include <filesystem>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/OfflineFoldersService/ConnectedFolderNameProvider.h"

namespace {
using Weak = std::weak_ptr<DKOfflineService>;
using Monitor = std::shared_ptr<OVConnectionMonitorProtocol>;

// A one-pair list whose inner list starts with a string becomes a JSON object, so this is
// {"status": "ok"} and not an array. It is the reply of the handlers that change something, given
// also when they refuse or fail, so a caller can't tell those cases apart by it.
const nlohmann::json kOk = {{"status", "ok"}};

// A missing key, a value that is no string and params that are no JSON object (find then gives
// end) all yield an empty string, so malformed calls raise no exception here. Callers can't
// distinguish an absent value from an empty one.
std::string textOf(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Elements that are no strings are dropped and the rest keep their order: ["a", 5, "b"] gives "a"
// and "b". A missing or wrongly typed "paths" gives an empty list, which is still handed to the
// service.
std::vector<std::string> pathsOf(const nlohmann::json& params)
{
    std::vector<std::string> paths;
    auto found = params.find("paths");
    if (found != params.end() && found->is_array())
        for (const auto& path : *found)
            if (path.is_string())
                paths.push_back(path.get<std::string>());
    return paths;
}

// Both levels must hold: the machine is online and the given drive is reachable. The drive is
// asked about only once the general check has passed.
bool connected(const Monitor& monitor, const std::string& driveId)
{
    return monitor->hasInternetConnection() && monitor->hasConnectionForDriveId(driveId);
}

nlohmann::json dictionariesWithPaths(const std::vector<SubscribedPath>& entries)
{
    // Starting from an explicit array makes an empty result serialize as [] and not as null.
    auto list = nlohmann::json::array();
    for (const auto& entry : entries)
        if (!entry.path().empty())
            list.push_back(entry.toDictionary());
    return list;
}

// A change of subscriptions: with the connections, the service's operation; without, the notice.
DKOfflineService::CallHandler subscriptionChange(Weak weak, Monitor monitor, const char* failureText,
                                                 bool (DKOfflineService::*operation)(const std::vector<std::string>&,
                                                                                     const std::string&,
                                                                                     DKOfflineService::Completion))
{
    // The closure keeps failureText as a bare pointer, so it must outlive the handler; the string
    // literals passed in registerAll do.
    return [weak, monitor, failureText, operation](const nlohmann::json& params) -> nlohmann::json {
        auto service = weak.lock();
        if (!service)
            return kOk;
        auto driveId = textOf(params, "driveId");
        if (!connected(monitor, driveId)) {
            service->notifications()->showInternetConnectionRequired();
            return kOk;
        }
        // Default arguments don't travel with a member pointer, so the empty completion is passed
        // explicitly. The logged failure therefore covers a false return alone; what the engine
        // answers later is not reported here.
        if (!((*service).*operation)(pathsOf(params), driveId, nullptr))
            service->logger()->error(failureText);
        return kOk;
    };
}
}

bool DKOfflineServiceCallHandlers::isCloudStartPathUnderSharedForAllMountedDrives(const DKOfflineService& service)
{
    // Without a drives service the answer is true, as with no mounted drive, and
    // "offline_connectFolder" then stops with its notice before opening the picker.
    if (!service.drivesService())
        return true;
    // One mounted drive outside "Shared" settles the answer: start paths "Shared/Team" and
    // "Users/demo" give false. Loaded drives that aren't mounted don't count.
    for (const auto& [uuid, drive] : service.drivesService()->loadedDrives())
        if (service.drivesService()->isDriveMounted(uuid) && !OfflinePathRelations::isAtOrUnder(drive->cloudStartPath, "Shared"))
            return false;
    return true;
}

void DKOfflineServiceCallHandlers::registerAll(const std::shared_ptr<DKOfflineService>& service, Monitor monitor,
                                               const std::string& connectedSuffix)
{
    // The service owns the table these handlers go into, so a strong capture would form a cycle
    // and keep it alive forever. Each handler locks the pointer anew when called.
    Weak weak = service;
    // This call has a handler of its own because subscribePaths takes an extra restore flag before
    // its completion, so its signature doesn't fit subscriptionChange. The flag stays at its
    // default, false.
    service->registerCallHandler(
        "offline_subscribePaths",
        [weak, monitor](const nlohmann::json& params) -> nlohmann::json {
            auto service = weak.lock();
            if (!service)
                return kOk;
            auto driveId = textOf(params, "driveId");
            if (!connected(monitor, driveId)) {
                service->notifications()->showInternetConnectionRequired();
                return kOk;
            }
            if (!service->subscribePaths(pathsOf(params), driveId))
                service->logger()->error("Adding paths to subscribed failed");
            return kOk;
        });
    service->registerCallHandler("offline_unsubscribePath",
                                 subscriptionChange(weak, monitor, "Unsubscribe paths failed", &DKOfflineService::unsubscribePaths));
    service->registerCallHandler("offline_includePaths",
                                 subscriptionChange(weak, monitor, "Adding paths to include failed", &DKOfflineService::includePaths));
    service->registerCallHandler("offline_excludePath",
                                 subscriptionChange(weak, monitor, "Adding paths to exclude failed", &DKOfflineService::excludePaths));
    auto nameProvider = std::make_shared<ConnectedFolderNameProvider>(connectedSuffix);
    service->registerCallHandler(
        "offline_connectFolder", [weak, monitor, nameProvider](const nlohmann::json& params) -> nlohmann::json {
            auto service = weak.lock();
            if (!service)
                return kOk;
            // Only the general connection can be tested here, since the drive is not known until
            // the user picks one; the drive's own connection is tested in the picker's callback.
            if (!monitor->hasInternetConnection()) {
                service->notifications()->showOnlineConnectionRequired();
                return kOk;
            }
            if (isCloudStartPathUnderSharedForAllMountedDrives(*service)) {
                service->notifications()->showCloudStartPathUnderSharedForAllMountedDrives();
                return kOk;
            }
            // The folder to connect is taken as the file system names it (links and ".." resolved) and must
            // be a folder; its name then joins the cloud path as one plain component.
            std::error_code error;
            auto canonical = std::filesystem::canonical(textOf(params, "path"), error);
            if (error || !std::filesystem::is_directory(canonical, error) || !CloudPath::isPlainComponent(canonical.filename().string())) {
                service->logger()->error("Folder to connect is not a folder", {{"path", textOf(params, "path")}});
                return kOk;
            }
            auto localPath = canonical.string();
            // The handler's reply carries nothing of the user's choice or of the connection's
            // outcome. The callback owns copies of all it needs, because the call's params may be
            // gone when it runs.
            service->notifications()->pickConnectedFolder(
                localPath, [weak, monitor, nameProvider, localPath](std::optional<std::pair<std::string, std::string>> picked) {
                    auto service = weak.lock();
                    // The service may have ended while the picker was open, hence the second lock.
                    // An empty pick means no folder was chosen and ends the operation without a
                    // notice.
                    if (!service || !picked || !service->drivesService())
                        return;
                    // The pair holds the key of a loaded drive and a directory relative to that
                    // drive. The drive may have been unloaded in the meantime, so the lookup can
                    // come back empty.
                    auto drive = service->drivesService()->loadedDrive(picked->first);
                    if (!drive)
                        return;
                    if (!connected(monitor, drive->driveID())) {
                        service->notifications()->showOnlineConnectionRequired();
                        return;
                    }
                    auto name = CloudPath::lastComponent(localPath);
                    // The same pick is resolved twice: on the mounted file system to look for a
                    // clash, and in the cloud for the engine. With mount point "/mnt/d", start
                    // path "Users/demo", pick "Team" and local folder "Photos", directory is
                    // "/mnt/d/Team" and cloudPath is "Users/demo/Team/Photos".
                    auto directory = CloudPath::join(drive->mountPoint, picked->second);
                    auto cloudPath = CloudPath::join(CloudPath::join(drive->cloudStartPath, picked->second), name);
                    // Shared by the direct path and both clash answers, so they differ in the
                    // cloud folder alone. It holds the drive strongly, which keeps the drive ID
                    // readable while the clash question is open.
                    auto connect = [weak, localPath, drive](const std::string& cloudFolder) {
                        if (auto service = weak.lock())
                            service->connectFolder(localPath, cloudFolder, drive->driveID(), true,
                                                   DKOfflineService::kSourceContextMenu, [weak, localPath, cloudFolder](const Status& result) {
                                                       if (auto service = weak.lock())
                                                           service->logger()->info(result ? "Local folder successfully connected"
                                                                                          : "Error while connecting folder",
                                                                                   {{"localPath", localPath}, {"cloudPath", cloudFolder}});
                                                   });
                    };
                    std::error_code ignored;
                    if (!std::filesystem::exists(std::filesystem::path(directory) / name, ignored)) {
                        connect(cloudPath);
                        return;
                    }
                    // Tells the question whether the clashing cloud folder is already the cloud
                    // end of a connected folder of this drive. It shapes the question only; the
                    // handling of the answer below doesn't look at it.
                    bool already = false;
                    for (const auto& folder : service->connectedFoldersForDriveID(drive->driveID()))
                        already = already || OfflinePathRelations::equals(folder.cloudPath(), cloudPath);
                    service->notifications()->askFolderNameClash(
                        name, already, [nameProvider, directory, name, cloudPath, connect](auto choice) {
                            using Choice = DKOfflineServiceNotifications::FolderNameClashChoice;
                            if (choice == Choice::cancel)
                                return;
                            if (choice == Choice::merge) {
                                connect(cloudPath);
                                return;
                            }
                            // Any answer but cancel and merge connects under a new name: a suffix
                            // "Connected" turns "Team/Photos" into "Team/Photos (Connected)". If
                            // the provider has no suffix to offer, the plain path is used, as for
                            // a merge.
                            auto suffix = nameProvider->nameWithDirectoryPath(directory, name);
                            connect(suffix ? cloudPath + " (" + *suffix + ")" : cloudPath);
                        });
                });
            return kOk;
        });
    service->registerCallHandler(
        "offline_disconnectFolder", [weak, monitor](const nlohmann::json& params) -> nlohmann::json {
            auto service = weak.lock();
            if (!service)
                return kOk;
            auto driveId = textOf(params, "driveId");
            if (!connected(monitor, driveId)) {
                service->notifications()->showOnlineConnectionRequired();
                return kOk;
            }
            service->disconnectFolderAsking(textOf(params, "localPath"), textOf(params, "cloudPath"), driveId,
                                            DKOfflineService::kSourceContextMenu);
            return kOk;
        });
    // Answered from the service's stored state, so no connection is needed. The reply has no
    // "status" key, unlike the two loading calls below, and the list is empty when the service is
    // gone.
    service->registerCallHandler("offline_loadSubscribedPaths", [weak](const nlohmann::json& params) -> nlohmann::json {
        auto service = weak.lock();
        auto driveId = textOf(params, "driveId");
        return {{"driveId", driveId},
                {"subscribedPaths", service ? dictionariesWithPaths(service->subscribedPathsForDriveID(driveId))
                                            : nlohmann::json::array()}};
    });
    service->registerCallHandler("offline_loadAllSyncedPaths", [weak](const nlohmann::json& params) -> nlohmann::json {
        auto service = weak.lock();
        auto driveId = textOf(params, "driveId");
        auto list = service ? dictionariesWithPaths(service->pathStatusesForDriveID(driveId)) : nlohmann::json::array();
        // Tested after entries without a path are filtered out, so a drive having only such
        // entries also answers "no data", and then without a "subscribedPaths" key.
        if (list.empty())
            return {{"driveId", driveId}, {"status", "no data"}};
        return {{"status", "ok"}, {"driveId", driveId}, {"subscribedPaths", list}};
    });
    service->registerCallHandler("offline_loadConnectedFolders", [weak](const nlohmann::json& params) -> nlohmann::json {
        auto service = weak.lock();
        auto driveId = textOf(params, "driveId");
        // Here an empty list is a normal "ok" answer, not "no data"; clients must treat the two
        // calls differently.
        auto list = nlohmann::json::array();
        if (service)
            for (const auto& folder : service->connectedFoldersForDriveID(driveId))
                if (!folder.localPath().empty())
                    list.push_back(folder.toDictionary());
        return {{"status", "ok"}, {"driveId", driveId}, {"connectedFolders", list}};
    });
}
