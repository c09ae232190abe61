// Builds the cloud file system's open-file strategy dispatcher: one strategy, the thumbnail strategy over
// the drive's thumbnails loader and metadata, for the thumbnail and preview processes it knows.
#pragma once

#include <memory>

#include "FileSystem/Transfers/DKOpenFileStrategyThumbnail.h"

// Stateless.
class DKOpenFileStrategyDispatcherFactory {
public:
    // `metadataDb`: the drive's item of a path (none when absent); `connectionMonitor` may be null (no
    // appliance connection is ever seen).
    static std::shared_ptr<DKOpenFileStrategyDispatcher> openFileStrategyDispatcherWithThumbnailsDownloader(
        std::shared_ptr<DKThumbnailsLoader> thumbnailsLoader, DKOpenFileStrategyThumbnail::ItemLookup metadataDb,
        std::shared_ptr<DaemonConnectionMonitor> connectionMonitor, std::shared_ptr<Logger> logger = nullptr);
};
