// Hands the upload engine, once while its gateway is built, the uploads that an earlier version of the
// daemon left queued in its legacy database: each record whose version file still exists (looked for
// also in the current upload folder when it lay in the older one) becomes an upload, with a copy placed
// in the cache folder when none is there; every record leaves the legacy queue, found or not.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Common/Database/OrvaneDriveDb.h"
#include "Common/Logger/Logger.h"
#include "Upload/UploadHostInterfaces.h"

// Called once, on the gateway's constructing thread.
class DKLegacyUploadDataProvider final : public upload::OVLegacyUploadDataProvider {
public:
    // orvaneDriveDb: none means no legacy queue. deprecatedUploadCache: none or empty when there is no
    // older layout. logger: may be null.
    DKLegacyUploadDataProvider(std::filesystem::path localCache, std::filesystem::path uploadCache,
                               std::optional<std::filesystem::path> deprecatedUploadCache,
                               std::shared_ptr<OrvaneDriveDb> orvaneDriveDb, std::shared_ptr<Logger> logger);

    std::vector<upload::FileDTO> fetchLegacyUploadData() override;

private:
    // Set once in the constructor.
    const std::filesystem::path m_localCache;
    const std::filesystem::path m_uploadCache;
    const std::optional<std::filesystem::path> m_deprecatedUploadCache;
    const std::shared_ptr<OrvaneDriveDb> m_orvaneDriveDb;
    const std::shared_ptr<Logger> m_logger;
};
