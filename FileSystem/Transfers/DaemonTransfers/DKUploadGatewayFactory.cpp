/*
 * Turns the daemon's dependencies into the parts that the gateway builder takes. The progress
 * reporter and the presenter are made first, the other adapters directly into the parts, which are
 * then moved to the builder as one value. Some members of the dependencies are moved from and
 * others copied, so a new use of a moved member has to come before its move.
 */
#include "FileSystem/Transfers/DaemonTransfers/DKUploadGatewayFactory.h"

#include "Common/Logger/Logger.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfersAdapters.h"
#include "FileSystem/Transfers/Upload/DKLegacyUploadDataProvider.h"
#include "FileSystem/Transfers/Upload/DKUploadChecksumCalculator.h"
#include "FileSystem/Transfers/Upload/DKUploadPresenter.h"
#include "FileSystem/Transfers/Upload/UploadGatewayBuilder.h"
#include "FileSystem/Transfers/Upload/UploadSpecificLogger.h"
#include "FileSystem/Volume/Validation/DKFileHeaderValidation.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"

std::unique_ptr<upload::UploadGateway> DKUploadGatewayFactory::uploadGateway(Dependencies d)
{
    auto logger = d.logger;
    auto progress = DKUploadProgressReporterEngine::create(std::move(d.orvaneDriveClient), d.listenersDispatcher,
                                                           d.driveUUID, logger);
    auto notify = std::move(d.presentNotification);
    auto alert = std::move(d.presentAlert);
    // Both callbacks log before they call on, so a message reaches the log even when no receiver
    // is set. They capture the receivers and the logger by value, because the presenter lives on
    // after this call.
    auto presenter = std::make_shared<DKUploadPresenter>(
        [notify, logger](const std::string& title, const std::string& body) {
            logger->info("Upload notification", {{"title", title}, {"body", body}});
            if (notify)
                notify(title, body);
        },
        [alert, logger](const std::string& message, const std::string& information) {
            logger->info("Upload alert", {{"message", message}, {"information", information}});
            if (alert)
                alert(message, information);
        });

    UploadGatewayBuilderParts parts;
    parts.cachePath = d.cachePath.string();
    parts.uploadCachePath = d.uploadCachePath.string();
    parts.sqlConnection = d.sqlConnection;
    parts.uploadDataProvider = d.uploadDataProvider;
    // The older folder and the legacy database may each be absent; they are passed on as they are,
    // with no check here.
    parts.legacyUploadDataProvider = std::make_shared<DKLegacyUploadDataProvider>(
        d.cachePath, d.uploadCachePath, d.deprecatedUploadCachePath, d.orvaneDriveDb, d.errorsLogger);
    parts.uploadManager = d.uploadManager;
    parts.checksumCalculator = std::make_shared<DKUploadChecksumCalculator>();
    parts.uploadFinishedHandler = std::make_shared<DKUploadFinishedHandler>(std::move(d.uploadFinished));
    parts.uploadPresenter = presenter;
    parts.filenameValidation = std::make_shared<DKFilenameValidation>();
    parts.fileHeaderValidation = std::make_shared<DKFileHeaderValidation>(
        [cache = d.cachePath](const std::string& cloudPath) {
            // A path that is not plain has no local copy (and is refused by the upload's own checks).
            return CachePaths::join(cache, cloudPath).value_or(std::filesystem::path());
        },
        logger);
    parts.uploadsProgressReporterEngine = progress;
    parts.cloudConfigurationProvider = std::make_shared<DaemonCloudConfigurationProvider>(d.userInfo);
    parts.fileManager = std::make_shared<DaemonUploadFileManager>();
    // Two wrappers of one type over different logs: the errors log serves as the engine's logger,
    // the events log as its event logger. Swapped, they would still compile and each would write
    // to the other's file.
    parts.logger = std::make_shared<UploadSpecificLogger>(d.errorsLogger);
    parts.eventLogger = std::make_shared<UploadSpecificLogger>(d.eventsLogger);
    parts.connectionMonitor = d.connectionMonitor;
    // Carries the caller's command middleware (the hand-off journal, then the restored moves) and
    // presentation queue to the engine unchanged.
    parts.options = std::move(d.options);
    return UploadGatewayBuilder::uploadGateway(std::move(parts));
}
