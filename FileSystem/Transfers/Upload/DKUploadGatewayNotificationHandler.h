// The application's upload notifications for the daemons: "upload_fetchInitialState" (report the initial
// progress again), "upload_retryUpload" (retry the given paths) and "upload_migratedFiles" (forget the
// given paths, which the application moved out of the drive). Each daemon acts only on those that carry
// its own drive's id as "driveId".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPCNames/OVUploadEvent.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "Upload/UploadGateway.h"

// Thread-safe: the gateway and its commander accept calls from any thread.
class DKUploadGatewayNotificationHandler {
public:
    static constexpr const char* kFetchInitialState = OVUploadEvent::fetchInitialState.data();
    static constexpr const char* kRetryUpload = OVUploadEvent::retryUpload.data();
    static constexpr const char* kMigratedFiles = OVUploadEvent::migratedFiles.data();
    static std::vector<std::string> notificationNames() { return {kRetryUpload, kFetchInitialState, kMigratedFiles}; }

    // The gateway and the store must outlive the handler; downloadedFiles may be null.
    DKUploadGatewayNotificationHandler(upload::UploadGateway& uploadGateway, InMemoryDownloadedFilesDataProvider* downloadedFiles,
                                       std::string driveId)
        : m_uploadGateway(uploadGateway), m_downloadedFiles(downloadedFiles), m_driveId(std::move(driveId))
    {
    }

    void handleNotification(const std::string& name, const nlohmann::json& params);

private:
    // Set once in the constructor.
    upload::UploadGateway& m_uploadGateway;
    InMemoryDownloadedFilesDataProvider* const m_downloadedFiles;
    const std::string m_driveId;
};
