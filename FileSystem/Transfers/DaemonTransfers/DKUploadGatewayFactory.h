// Builds a drive's upload gateway from what the daemon's transfers own: it makes the daemon-side adapters
// the upload engine is handed (progress reporter, file-name and file-header validations, finished
// handler, presenter, legacy upload data, checksum calculator, cloud configuration, file manager and the
// two upload loggers) and lets UploadGatewayBuilder put the repositories and the gateway together.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"
#include "FileSystem/Transfers/Upload/DKUploadFinishedHandler.h"
#include "FileSystem/Transfers/Upload/DKUploadProgressReporterEngine.h"
#include "Upload/UploadGateway.h"

class Logger;
class OrvaneDriveDb;
class OrvaneUserInfo;
class OVListenersDispatcher;

class DKUploadGatewayFactory {
public:
    struct Dependencies {
        // The daemon's IPC call to the application (the upload progress); empty sends nothing.
        DKUploadProgressReporterEngine::Call orvaneDriveClient;
        // The bus that throttles the progress calls; must outlive the gateway.
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::string driveUUID;
        std::filesystem::path cachePath;        // the drive's cache folder
        std::filesystem::path uploadCachePath;  // the upload engine's folder of versions and chunks
        std::optional<std::filesystem::path> deprecatedUploadCachePath;  // the older layout's, if any
        std::shared_ptr<DKUploadDataProvider> uploadDataProvider;
        std::shared_ptr<upload::Uploader> uploadManager;
        std::shared_ptr<SQLiteDatabase> sqlConnection;  // the migrated upload database
        std::shared_ptr<OrvaneDriveDb> orvaneDriveDb;   // the legacy database; null: no legacy queue
        std::shared_ptr<OrvaneUserInfo> userInfo;       // user info and cloud configuration
        // What the finished handler is given (metadata, downloaded files, locking, the lock callbacks).
        DKUploadFinishedHandler::Collaborators uploadFinished;
        // Where the presenter's notifications and alerts go (each also logged); either may be empty.
        std::function<void(const std::string& title, const std::string& body)> presentNotification;
        std::function<void(const std::string& messageText, const std::string& informativeText)> presentAlert;
        std::shared_ptr<Logger> logger;        // the adapters' log
        std::shared_ptr<Logger> errorsLogger;  // "upload_errors.log"
        std::shared_ptr<Logger> eventsLogger;  // "upload_events.log"
        std::shared_ptr<DaemonConnectionMonitor> connectionMonitor;  // null: never through an appliance
        upload::UploadGatewayOptions options;
    };

    // Runs on the mounting thread; cannot fail (the repositories' later errors are the engine's).
    static std::unique_ptr<upload::UploadGateway> uploadGateway(Dependencies dependencies);
};
