/*
 * Answers from the path's text and the requested kind alone, so a row gets its icon even when no
 * file exists at that path.
 */
#include "App/TestHarness/ThumbnailProviderMock.h"

#include "Components/UIKit/Thumbnails/MimeType.h"

ThumbnailProviderMock::ThumbnailProviderMock(const Scenario&) {}

std::shared_ptr<Thumbnail> ThumbnailProviderMock::thumbnail(const std::string& path, const std::optional<std::string>&,
                                                            const std::shared_ptr<const Drive>&, const TransferOrigin&,
                                                            int mimeType)
{
    return Thumbnail::mimeIcon(MimeType::fileExtension(path), mimeType);
}
