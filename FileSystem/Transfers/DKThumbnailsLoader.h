// Server-made thumbnails of large images for the system's preview processes: which items may get one
// (an image extension and a size above 1 MiB up to 100 MiB), the thumbnail address (every query value
// percent-encoded) and the download, whose "Authorization" header carries the access token current at
// the moment of each request.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <set>
#include <string>

#include "Common/Models/FileSystemItem.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: the disallowed-extension set is guarded by m_mutex; everything else is set once.
class DKThumbnailsLoader : public std::enable_shared_from_this<DKThumbnailsLoader> {
public:
    using Completion = std::function<void(std::optional<std::string> data, std::optional<Error> error)>;
    // Fetches the address with the headers (the image loader with its disk cache); completes once, on any thread.
    using Fetch = std::function<void(const std::string& url, const std::map<std::string, std::string>& headers,
                                     Completion completion)>;
    // The account's access token now.
    using AccessToken = std::function<std::string()>;

    static constexpr const char* kErrorDomain = "com.orvane.thumbnailsLoader.error";
    static constexpr std::int64_t kMinimumSize = 1048576;    // bytes, exclusive
    static constexpr std::int64_t kMaximumSize = 104857600;  // bytes, inclusive

    // cropType: 1 proportional, 0 centered. The daemon uses 480 by 480, proportional.
    static std::shared_ptr<DKThumbnailsLoader> create(Fetch fetch, AccessToken accessToken, std::string domain,
                                                      double width = 480, double height = 480, unsigned cropType = 1);

    bool canDownloadThumbnail(const FileSystemItem& item);
    std::string thumbnailURL(const FileSystemItem& item) const;
    void scheduleThumbnailDownload(const FileSystemItem& item, Completion completion);

    bool isExtensionDisallowed(const std::string& extension) const;

private:
    DKThumbnailsLoader(Fetch fetch, AccessToken accessToken, std::string domain, double width, double height,
                       unsigned cropType);

    // Set once in the constructor.
    const Fetch m_fetch;
    const AccessToken m_accessToken;
    const std::string m_domain;
    const double m_width;
    const double m_height;
    const unsigned m_cropType;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::set<std::string> m_disallowedExtensions GUARDED_BY(m_mutex);
};
