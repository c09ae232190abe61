// Builds the application's one thumbnail provider for the file lists: previews of local copies read with
// Qt's image reader, the service's renditions through each drive's image loader (its disk cache in the
// drive's cache folder, the drive's token, the trusted certificates of this run), completions on the main
// queue.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Components/UIKit/Thumbnails/DKThumbnailProvider.h"

class DKDrivesService;
class OrvaneDriveWorkingDirectory;
class OVListenersDispatcherProtocol;

class DKThumbnailProviderFactory {
public:
    static constexpr const char* kQueueLabel = "com.orvane.thumbnails-providing.serial";

    // `trustedCertificates`: a PEM file trusted besides the system's (empty: the system's only).
    static std::shared_ptr<DKThumbnailProvider> thumbnailProviderWithWorkingDirectory(
        std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory, std::shared_ptr<DKDrivesService> drivesService,
        const std::shared_ptr<OVListenersDispatcherProtocol>& listenersDispatcher,
        std::filesystem::path trustedCertificates = {});

    // The local preview: the picture read and scaled to fit width x height (aspect kept, never enlarged),
    // encoded as PNG; none when the file is missing or no picture Qt reads.
    static std::optional<ThumbnailImage> previewOfFileAtPath(const std::string& path, int width, int height);
};
