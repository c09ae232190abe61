/*
 * Wires one thumbnail strategy into a new dispatcher and returns it; no item is looked up and no
 * thumbnail is fetched at this point.
 */
#include "FileSystem/Transfers/DKOpenFileStrategyDispatcherFactory.h"

std::shared_ptr<DKOpenFileStrategyDispatcher> DKOpenFileStrategyDispatcherFactory::openFileStrategyDispatcherWithThumbnailsDownloader(
    std::shared_ptr<DKThumbnailsLoader> thumbnailsLoader, DKOpenFileStrategyThumbnail::ItemLookup metadataDb,
    std::shared_ptr<DaemonConnectionMonitor> connectionMonitor, std::shared_ptr<Logger> logger)
{
    auto dispatcher = std::make_shared<DKOpenFileStrategyDispatcher>();
    // The strategy takes the process list by value, so it works on its own copy of the static
    // list.
    dispatcher->registerOpenStrategy(std::make_shared<DKOpenFileStrategyThumbnail>(
        std::move(thumbnailsLoader), std::move(metadataDb), std::move(connectionMonitor),
        DKOpenFileStrategyThumbnail::allowedProcesses(), std::move(logger)));
    return dispatcher;
}
