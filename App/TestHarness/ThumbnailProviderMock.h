// The test harness's pictures of the file lists: every row shows the generic icon of the kind it is
// asked for, whatever the path's extension; nothing is read from the disk or downloaded.
#pragma once

#include "Components/UIKit/Thumbnails/OVThumbnailsProvider.h"

class Scenario;

// Thread-safe: it holds nothing.
class ThumbnailProviderMock final : public OVThumbnailsProvider {
public:
    // The scenario is not kept: no sub-scenario changes the pictures.
    explicit ThumbnailProviderMock(const Scenario& scenario);

    // A thumbnail of the path's extension and the given kind whose loader hands over that kind's icon
    // at once; the entry, drive and origin are not consulted.
    std::shared_ptr<Thumbnail> thumbnail(const std::string& path, const std::optional<std::string>& entryId,
                                         const std::shared_ptr<const Drive>& drive, const TransferOrigin& origin,
                                         int mimeType) override;
};
