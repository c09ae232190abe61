/*
 * Puts together an attributes data provider from the caller's storage, cache folder and hooks, a
 * fresh composer, and a logger made by the listing provider's factory.
 */
#include "FileSystem/Metadata/Providers/DKAttributesDataProviderFactory.h"

#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "FileSystem/Metadata/Providers/DKListingDataProviderFactory.h"

std::unique_ptr<DKAttributesDataProvider> DKAttributesDataProviderFactory::attributesDataProvider(
    MetadataStorage& metadataDb, std::filesystem::path cachePath, DKAttributesDataProvider::Hooks hooks,
    std::shared_ptr<DKDiagnosticLoggingConfiguration> configuration)
{
    // Must come before the logger is built, which dereferences the configuration.
    if (!configuration)
        configuration = DKDiagnosticLoggingConfiguration::current();
    return std::make_unique<DKAttributesDataProvider>(
        metadataDb, std::move(cachePath), std::move(hooks),
        DKListingDataProviderFactory::providerLogger(kLogFileName, *configuration), DKAttributesComposer::attributesComposer());
}
