// Builds a drive's thumbnails loader: renditions of 480 by 480 pixels, scaled proportionally, from the
// drive's domain, fetched with the account's access token through an image loader that caches them on
// disk in the drive's cache folder and runs at most five downloads at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Modules/Networking/ImageLoading/ImageLoader.h"
#include "FileSystem/Transfers/DKThumbnailsLoader.h"

// Stateless.
class DKThumbnailsLoaderFactory {
public:
    // What the loader needs of the current account.
    struct Account {
        std::string domain;                                 // the drive's domain (host, and a port when not 443)
        DKThumbnailsLoader::AccessToken accessToken;        // the token now; read at each request
        std::filesystem::path additionalTrustedCertificates;  // empty: the system's certificates only
    };

    static std::shared_ptr<DKThumbnailsLoader> thumbnailsLoaderWithAccount(const Account& account,
                                                                          const std::filesystem::path& diskCachePath);
    // The same over a transport of the caller's (tests).
    static std::shared_ptr<DKThumbnailsLoader> thumbnailsLoaderWithAccount(const Account& account,
                                                                          const std::filesystem::path& diskCachePath,
                                                                          ImageLoader::Transport transport);
};
