/*
 * Joins an account, an image loader and the thumbnails loader. The shorter overload picks the
 * session transport with the account's additional certificates and passes everything on to the
 * longer one, which does the wiring.
 */
#include "FileSystem/Transfers/DKThumbnailsLoaderFactory.h"

namespace {
constexpr double kThumbnailSide = 480;  // pixels, both sides
constexpr unsigned kProportional = 1;
}  // namespace

std::shared_ptr<DKThumbnailsLoader> DKThumbnailsLoaderFactory::thumbnailsLoaderWithAccount(const Account& account,
                                                                                          const std::filesystem::path& diskCachePath)
{
    return thumbnailsLoaderWithAccount(account, diskCachePath,
                                       ImageLoader::sessionTransport(account.additionalTrustedCertificates));
}

std::shared_ptr<DKThumbnailsLoader> DKThumbnailsLoaderFactory::thumbnailsLoaderWithAccount(
    const Account& account, const std::filesystem::path& diskCachePath, ImageLoader::Transport transport)
{
    // Shared, because std::function copies its target: copies of the fetch then load through this
    // one image loader and share its disk cache and its limit on downloads.
    auto images = std::make_shared<ImageLoader>(diskCachePath, std::move(transport));
    // The fetch keeps the image loader: it lives as long as the thumbnails loader.
    auto fetch = [images](const std::string& url, const std::map<std::string, std::string>& headers,
                          DKThumbnailsLoader::Completion completion) { images->load(url, headers, std::move(completion)); };
    return DKThumbnailsLoader::create(fetch, account.accessToken, account.domain, kThumbnailSide, kThumbnailSide,
                                      kProportional);
}
