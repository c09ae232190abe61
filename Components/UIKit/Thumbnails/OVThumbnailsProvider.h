// What the file lists (recent files, search results, skipped files) ask for a row's picture: the
// application's provider, or the test harness's that shows kind icons only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Components/Recents/TransferOrigin.h"  // the value type only (header-only use)
#include "Components/UIKit/Thumbnails/Thumbnail.h"

struct Drive;

// Thread-safe: implementations may be asked from any thread.
class OVThumbnailsProvider {
public:
    virtual ~OVThumbnailsProvider() = default;

    // The thumbnail of a row of `path` (in the drive; a folder's ends in "/") of the kind (a MimeType
    // value), its cloud entry (none for a skipped file) and where its local copy came from.
    virtual std::shared_ptr<Thumbnail> thumbnail(const std::string& path, const std::optional<std::string>& entryId,
                                                 const std::shared_ptr<const Drive>& drive, const TransferOrigin& origin,
                                                 int mimeType) = 0;
};
