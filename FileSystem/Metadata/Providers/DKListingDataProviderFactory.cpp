/*
 * Fills in what the caller left out of the listing provider's dependencies, then constructs the
 * provider. A logger or analytics object that was already given is kept as it is. A new logger
 * gets two backends, the rotated file and the crash reporter.
 */
#include "FileSystem/Metadata/Providers/DKListingDataProviderFactory.h"

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"
#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/DKLoggerRotatedFileBackend.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

std::shared_ptr<DKLogger> DKListingDataProviderFactory::providerLogger(const std::string& fileName,
                                                                       const DKDiagnosticLoggingConfiguration& configuration)
{
    // The file logger writes into an existing folder, private to the user like every log folder.
    auto folder = configuration.logsDirectoryPath();
    (void)ApplicationSupportPaths::createDirectories(folder);
    auto logger = std::make_shared<DKLogger>();
    logger->addBackend(DKLoggerRotatedFileBackend::backendWithLogPath(
        folder / fileName, configuration.rollingFrequency(),
        configuration.maximumNumberOfLogFiles(), configuration.maximumFileSize(), nullptr, nullptr));
    logger->addBackend(std::make_shared<CrashReportLoggerBackend>());
    return logger;
}

std::shared_ptr<DKListingDataProvider> DKListingDataProviderFactory::listingDataProvider(
    DKListingDataProvider::Dependencies dependencies, DKListingNetworkAnalytics::Dependencies networkAnalytics,
    std::shared_ptr<DKDiagnosticLoggingConfiguration> configuration)
{
    if (!configuration)
        configuration = DKDiagnosticLoggingConfiguration::current();
    // The configuration is dereferenced here, so its default has to be in place before this step.
    if (!dependencies.logger)
        dependencies.logger = providerLogger(kLogFileName, *configuration);
    if (!dependencies.networkAnalytics) {
        // A period of zero or less counts as not given and is replaced by the launch context's
        // value, taken as seconds: 30 becomes 30 s. When the caller brought its own analytics
        // object, the `networkAnalytics` argument is not used.
        if (networkAnalytics.instabilityPeriod.count() <= 0)
            networkAnalytics.instabilityPeriod =
                std::chrono::duration<double>(OVLaunchContext::currentContext()->networkInstabilityPeriod());
        dependencies.networkAnalytics = DKListingNetworkAnalytics::create(std::move(networkAnalytics));
    }
    return std::make_shared<DKListingDataProvider>(std::move(dependencies));
}
