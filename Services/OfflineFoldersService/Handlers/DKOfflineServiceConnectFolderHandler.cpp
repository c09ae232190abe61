// The connect flow: checks, the picker, the name clash, then the service's connect.
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceConnectFolderHandler.h"

#include <filesystem>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/OfflineFoldersService/ConnectedFolderNameProvider.h"

// Connects a local folder to a cloud folder through a chain of callbacks. replyTo makes the checks
// that need no particular drive, hands over to the picker and answers "ok" whatever comes of it.
// The picker's callback finds the chosen drive, checks the connection again, then either connects
// at once or asks about a name clash, whose answer leads to the same connect step. The callbacks
// hold the service weakly and carry copies of what they need instead of the handler, so neither
// has to outlive an open dialog.
DKOfflineServiceConnectFolderHandler::DKOfflineServiceConnectFolderHandler(
    std::weak_ptr<DKOfflineService> service, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
    const std::string& connectedSuffix)
    : DKOfflineServiceCallHandler(kMethodName, std::move(service)),
      m_connectionMonitor(std::move(connectionMonitor)),
      m_folderNameProvider(std::make_shared<ConnectedFolderNameProvider>(connectedSuffix))
{
}

bool DKOfflineServiceConnectFolderHandler::isCloudStartPathUnderSharedForAllMountedDrives(const DKOfflineService& service)
{
    // Without a drives service there is no drive to choose from, so the answer is the same as with
    // no mounted drive and replyTo refuses.
    if (!service.drivesService())
        return true;
    // One mounted drive that starts elsewhere settles it: with start paths "Shared/A" and "Home"
    // the second gives false. Loaded drives that are not mounted do not count.
    for (const auto& [uuid, drive] : service.drivesService()->loadedDrives())
        if (service.drivesService()->isDriveMounted(uuid) && !OfflinePathRelations::isAtOrUnder(drive->cloudStartPath, "Shared"))
            return false;
    return true;
}

nlohmann::json DKOfflineServiceConnectFolderHandler::replyTo(const std::shared_ptr<DKOfflineService>& service,
                                                             const nlohmann::json& params)
{
    if (!service)
        return ok();
    // Only the Internet is checked here, because the drive is not known until the user picks one.
    if (!m_connectionMonitor->hasInternetConnection()) {
        service->notifications()->showOnlineConnectionRequired();
        return ok();
    }
    if (isCloudStartPathUnderSharedForAllMountedDrives(*service)) {
        service->notifications()->showCloudStartPathUnderSharedForAllMountedDrives();
        return ok();
    }
    // The folder to connect is taken as the file system names it (links and ".." resolved) and must be a
    // folder; its name then joins the cloud path as one plain component.
    std::error_code error;
    // An absent "path" reads as "", for which canonical() sets the error, so it ends in the log
    // entry below like a path that does not exist.
    auto canonical = std::filesystem::canonical(textOf(params, "path"), error);
    if (error || !std::filesystem::is_directory(canonical, error) || !CloudPath::isPlainComponent(canonical.filename().string())) {
        service->logger()->error("Folder to connect is not a folder", {{"path", textOf(params, "path")}});
        return ok();
    }
    auto localPath = canonical.string();
    // The parameter named service hides the member function, hence this->.
    auto weak = this->service();
    auto monitor = m_connectionMonitor;
    auto nameProvider = m_folderNameProvider;
    service->notifications()->pickConnectedFolder(
        localPath, [weak, monitor, nameProvider, localPath](std::optional<std::pair<std::string, std::string>> picked) {
            auto service = weak.lock();
            // The service may have gone since the picker was opened, and picked is empty when no
            // folder was chosen; both end the flow silently.
            if (!service || !picked || !service->drivesService())
                return;
            auto drive = service->drivesService()->loadedDrive(picked->first);
            if (!drive)
                return;
            // The connection may have changed while the picker was open, and now the drive's own
            // connection can be tested too.
            if (!connected(*monitor, drive->driveID())) {
                service->notifications()->showOnlineConnectionRequired();
                return;
            }
            auto name = CloudPath::lastComponent(localPath);
            auto directory = CloudPath::join(drive->mountPoint, picked->second);
            // The same pick gives two paths: with mount point "/Volumes/D", start path "Home",
            // pick "Team" and local folder "Docs", the clash is looked up in "/Volumes/D/Team"
            // while the service gets "Home/Team/Docs".
            auto cloudPath = CloudPath::join(CloudPath::join(drive->cloudStartPath, picked->second), name);
            // Shared by the direct, merge and keep-both ways, which differ only in the cloud
            // folder they pass.
            auto connect = [weak, localPath, drive](const std::string& cloudFolder) {
                if (auto service = weak.lock())
                    service->connectFolder(localPath, cloudFolder, drive->driveID(), true, DKOfflineService::kSourceContextMenu,
                                           [weak, localPath, cloudFolder](const Status& result) {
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
            bool already = false;
            // Tells the question whether the clashing folder is itself a connected folder of this
            // drive already.
            for (const auto& folder : service->connectedFoldersForDriveID(drive->driveID()))
                already = already || OfflinePathRelations::equals(folder.cloudPath(), cloudPath);
            service->notifications()->askFolderNameClash(name, already, [nameProvider, directory, name, cloudPath, connect](auto choice) {
                using Choice = DKOfflineServiceNotifications::FolderNameClashChoice;
                if (choice == Choice::cancel)
                    return;
                if (choice == Choice::merge) {
                    connect(cloudPath);
                    return;
                }
                auto suffix = nameProvider->nameWithDirectoryPath(directory, name);
                // Keeping both puts the suffix in brackets after the name: "Connected" turns
                // "Home/Team/Docs" into "Home/Team/Docs (Connected)".
                connect(suffix ? cloudPath + " (" + *suffix + ")" : cloudPath);
            });
        });
    return ok();
}
