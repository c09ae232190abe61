// Fetches images (thumbnail renditions) for the daemon's thumbnails loader and the application's file
// lists: each address once into an on-disk cache (the namespace folder "ovd_thumbnails" in the drive's
// cache folder, files 0600), at most five downloads at a time, later requests of a cached address
// answered from the disk. Nothing is kept in memory. Sessions never follow redirects, so headers given
// with a request (the drive's token) reach only the address's own host.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: the queue of waiting downloads and the count of running ones are guarded by m_mutex; the
// transport and completions are called without it. Make it with std::make_shared (completions hold it weakly).
class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.imageLoader.error";
    // Completes once, on any thread, with the image's bytes or an error.
    using Completion = std::function<void(std::optional<std::string> data, std::optional<Error> error)>;
    // The loader's operation as a value (holds the loader weakly).
    using Fetch = std::function<void(const std::string& url, const std::map<std::string, std::string>& headers,
                                     Completion completion)>;
    static constexpr const char* kCacheNamespace = "ovd_thumbnails";
    static constexpr std::size_t kMaximumConcurrentDownloads = 5;

    // Performs one GET of the address with the headers; completes once, on any thread, with the body of a
    // successful answer or an error.
    using Transport = std::function<void(const std::string& url, const std::map<std::string, std::string>& headers,
                                         Completion completion)>;

    // The transport over a URL session of its own; `trustedCertificates`: a PEM file trusted besides the
    // system's (empty: the system's only).
    static Transport sessionTransport(const std::filesystem::path& trustedCertificates);

    ImageLoader(std::filesystem::path diskCachePath, Transport transport);

    // The loader's fetch: the cached rendition, or the download (queued behind five running ones).
    void load(const std::string& url, const std::map<std::string, std::string>& headers,
              Completion completion);
    Fetch fetch();

    // The cache file of an address.
    std::filesystem::path cacheFileFor(const std::string& url) const;

private:
    struct Download {
        std::string url;
        std::map<std::string, std::string> headers;
        Completion completion;
    };
    void start(Download download);
    void finished(const std::string& url, const std::optional<std::string>& data);

    // Set once in the constructor.
    const std::filesystem::path m_cacheFolder;
    const Transport m_transport;
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::deque<Download> m_waiting GUARDED_BY(m_mutex);
    std::size_t m_running GUARDED_BY(m_mutex) = 0;
};
