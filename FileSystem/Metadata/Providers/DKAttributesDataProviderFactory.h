// Builds the drive's attributes data provider with its own logger: "attributesProvider.log" in the
// diagnostic logs folder (rotated with the diagnostic limits, errors also to the crash reporter).
#pragma once

#include <filesystem>
#include <memory>

#include "FileSystem/Metadata/Providers/DKAttributesDataProvider.h"

class DKDiagnosticLoggingConfiguration;

class DKAttributesDataProviderFactory {
public:
    static constexpr const char* kLogFileName = "attributesProvider.log";

    // `metadataDb` must outlive the provider. A null configuration: DKDiagnosticLoggingConfiguration::current().
    static std::unique_ptr<DKAttributesDataProvider> attributesDataProvider(
        MetadataStorage& metadataDb, std::filesystem::path cachePath, DKAttributesDataProvider::Hooks hooks,
        std::shared_ptr<DKDiagnosticLoggingConfiguration> configuration = nullptr);
};
