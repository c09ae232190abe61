// One drive's downloads of the service's thumbnail of a cloud entry, for the file lists' previews: the
// drive's image loader (its disk cache, five downloads at once) asked with the drive's access token.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "Modules/Networking/ImageLoading/ImageLoader.h"
#include "Platform/Error.h"

struct Drive;

// Immutable; thread-safe. Completions run on the process's global queue.
class DKRemoteThumbnailLoader {
public:
    using Completion = std::function<void(std::optional<ThumbnailImage> image, std::optional<Error> error)>;

    // The loader keeps its image manager (the drive's disk cache and downloads).
    DKRemoteThumbnailLoader(std::shared_ptr<ImageLoader> imageManager, std::shared_ptr<const Drive> drive,
                            std::string accessToken);

    // The entry's rendition at the size in points (cropped proportionally when `crop`). Finished without
    // an error: the image, or none when the service sent no bytes; else no image and the error. A drive
    // whose domain is not a plain host[:port] asks nothing (the token would go elsewhere).
    void downloadThumbnailForEntryId(const std::string& entryId, double width, double height, bool crop,
                                     Completion completion) const;
    // The address for the drive's domain; nothing when the domain is not a plain host[:port].
    static std::optional<std::string> thumbnailURLForEntryId(const std::string& entryId, const Drive& drive,
                                                             double width, double height, bool crop);

    const std::shared_ptr<const Drive>& drive() const { return m_drive; }

private:
    // Set once in the constructor.
    const std::shared_ptr<ImageLoader> m_imageManager;
    const std::shared_ptr<const Drive> m_drive;
    const std::string m_accessToken;
};
