// The daemon's upload wiring, built at mount right after the locking gateway: the upload engine over the
// uploader (regular and chunked requests through the backend dispatcher), SHA-512 chunk checksums, the
// file-name and file-header validators, the upload data provider and the daemon's connection state.
// The lists' repositories, progress reporter, finished handler and presenter come from the host.
//
// Wiring for the cloud file system: when a written file is released, copy it into the cache folder under
// its cloud path and call gateway->commander().upload(cloudPath, groupId, entryId); ask the data provider
// isUploadInProgressAtPath() before reading a path from the cloud; call startUploading() once mounted.
#pragma once

#include <filesystem>
#include <memory>

#include "FileSystem/Locking/OVLockingGateway.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Upload/DKUploadDataProvider.h"
#include "FileSystem/Upload/UploadConnectionMonitor.h"
#include "Modules/Networking/Internal/APIClient/BackendService/BackendService.h"
#include "Upload/UploadGateway.h"

// The host's parts of the wiring that live elsewhere in the daemon.
struct DKUploadWiringHost {
    std::shared_ptr<upload::RepositoryGroup> repositoryGroup;
    std::shared_ptr<upload::OVLegacyUploadDataProvider> legacyUploadDataProvider;
    std::shared_ptr<upload::ZDUploadFinishedHandler> uploadFinishedHandler;
    std::shared_ptr<upload::UploadStatusPresenter> uploadStatusPresenter;
    std::shared_ptr<upload::OVUploadsProgressReporterEngine> progressReporterEngine;
    std::shared_ptr<upload::OVCloudConfigurationProvider> cloudConfigurationProvider;
    std::shared_ptr<upload::OVUploadFileManagerProtocol> fileManager;
    std::shared_ptr<upload::OVUploadLogger> logger;       // "upload_errors.log"
    std::shared_ptr<upload::OVUploadLogger> eventLogger;  // "upload_events.log"
};

// The older name of the engine's connection adapter.
using DKUploadConnectionStateMonitor = UploadConnectionMonitor;

class DKUploadGatewayFactory {
public:
    // cachePath: the drive's cache folder (the written files, by cloud path); uploadCachePath: the engine's
    // folder for versions and chunks. Everything given must outlive the gateway.
    static std::unique_ptr<upload::UploadGateway> uploadGateway(
        const std::filesystem::path& cachePath, const std::filesystem::path& uploadCachePath,
        std::shared_ptr<OVBackendService> backendDispatcher, std::shared_ptr<OVLockingGateway> lockingGateway,
        std::shared_ptr<DKUploadDataProvider> uploadDataProvider, std::shared_ptr<DaemonConnectionMonitor> connectionMonitor,
        const DKUploadWiringHost& host, std::shared_ptr<Logger> validationLogger, upload::UploadGatewayOptions options = {});
};
