// The transfers configuration the tests share: the drive "Drive" ("drive-1", user "1") with its cache,
// upload and log folders in `dir`, over the given dispatcher, connection monitor and user.
#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfers.h"

inline DaemonTransfersConfiguration transfersTestConfiguration(const std::filesystem::path& dir,
                                                               std::shared_ptr<BackendDispatcher> dispatcher,
                                                               std::shared_ptr<DaemonConnectionMonitor> monitor,
                                                               InMemoryDownloadedFilesDataProvider& downloaded,
                                                               std::shared_ptr<OrvaneUserInfo> userInfo)
{
    DaemonTransfersConfiguration c;
    c.driveName = "Drive";
    c.driveUUID = "drive-1";
    c.userId = "1";
    c.cacheFolder = dir / "Cache";
    c.uploadCacheFolder = dir / "UploadCache";
    c.uploadDatabaseFolder = dir / "Database";
    c.logsFolder = dir / "Logs";
    c.backendDispatcher = std::move(dispatcher);
    c.connectionMonitor = std::move(monitor);
    c.downloadedFiles = &downloaded;
    c.userInfo = std::move(userInfo);
    return c;
}

// Starts uploading and waits (bounded) until the start's resume has run on the transfers' queue.
inline bool startUploadingAndWait(DaemonTransfers& transfers, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    auto started = std::make_shared<std::promise<void>>();
    auto future = started->get_future();
    transfers.startUploading([started] { started->set_value(); });
    return future.wait_for(timeout) == std::future_status::ready;
}
