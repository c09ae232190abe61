/*
 * Assembles the upload gateway from the caller's services and the host's parts. The uploader,
 * checksum calculator, both validators and the connection monitor are created here, each taking
 * over the shared pointers it needs.
 */
#include "FileSystem/Upload/DKUploadGatewayFactory.h"

#include "FileSystem/Upload/DKUploadChecksumCalculator.h"
#include "FileSystem/Upload/UploadManager.h"
#include "FileSystem/Validation/DKFileHeaderValidation.h"
#include "FileSystem/Validation/DKFilenameValidation.h"

std::unique_ptr<upload::UploadGateway> DKUploadGatewayFactory::uploadGateway(
    const std::filesystem::path& cachePath, const std::filesystem::path& uploadCachePath,
    std::shared_ptr<OVBackendService> backendDispatcher, std::shared_ptr<OVLockingGateway> lockingGateway,
    std::shared_ptr<DKUploadDataProvider> uploadDataProvider, std::shared_ptr<DaemonConnectionMonitor> connectionMonitor,
    const DKUploadWiringHost& host, std::shared_ptr<Logger> validationLogger, upload::UploadGatewayOptions options)
{
    // cachePath is captured by value, so the lambda does not depend on the caller's reference.
    // relative_path() drops the leading slash, because operator/ with an absolute right side would
    // discard the cache folder: with a cache at /cache, "/Docs/a.txt" gives /cache/Docs/a.txt
    // rather than /Docs/a.txt.
    auto headerValidation = std::make_shared<DKFileHeaderValidation>(
        [cachePath](const std::string& cloudPath) { return cachePath / std::filesystem::path(cloudPath).relative_path(); },
        std::move(validationLogger));
    return std::make_unique<upload::UploadGateway>(
        cachePath.string(), uploadCachePath.string(), host.repositoryGroup, std::move(uploadDataProvider),
        host.legacyUploadDataProvider, std::make_shared<UploadManager>(std::move(backendDispatcher), std::move(lockingGateway)),
        std::make_shared<DKUploadChecksumCalculator>(), host.uploadFinishedHandler, host.uploadStatusPresenter,
        std::make_shared<DKFilenameValidation>(), std::move(headerValidation), host.progressReporterEngine,
        host.cloudConfigurationProvider, host.fileManager, host.logger, host.eventLogger,
        std::make_shared<DKUploadConnectionStateMonitor>(std::move(connectionMonitor)), options);
}
