// Builds the drive's listing data provider with what the daemon gives it of its own: a logger writing
// "listingDataProvider.log" in the diagnostic logs folder (rotated with the diagnostic limits, errors also
// to the crash reporter) and the listing network analytics reporting to the application.
#pragma once

#include <memory>
#include <string>

#include "FileSystem/Diagnostics/Analytics/DKListingNetworkAnalytics.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"

class DKDiagnosticLoggingConfiguration;
class DKLogger;

class DKListingDataProviderFactory {
public:
    static constexpr const char* kLogFileName = "listingDataProvider.log";

    // Fills the provider's logger and network analytics (unless given) and makes the provider. A null
    // configuration: DKDiagnosticLoggingConfiguration::current(); a zero instability period in
    // `networkAnalytics`: the launch context's networkInstabilityPeriod.
    static std::shared_ptr<DKListingDataProvider> listingDataProvider(
        DKListingDataProvider::Dependencies dependencies, DKListingNetworkAnalytics::Dependencies networkAnalytics,
        std::shared_ptr<DKDiagnosticLoggingConfiguration> configuration = nullptr);

    // A new logger whose only file is `fileName` in the configuration's logs folder, with the crash
    // reporter's backend beside it.
    static std::shared_ptr<DKLogger> providerLogger(const std::string& fileName,
                                                    const DKDiagnosticLoggingConfiguration& configuration);
};
