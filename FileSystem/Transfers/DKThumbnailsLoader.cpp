/*
 * Picks the items that can have a thumbnail and fetches the image through the supplied fetch
 * function, handing the result to a completion. canDownloadThumbnail filters by extension and size
 * and remembers refused extensions under m_mutex. scheduleThumbnailDownload applies the same
 * filter before it builds the URL and headers, so callers need not ask first.
 */
#include "FileSystem/Transfers/DKThumbnailsLoader.h"

#include <algorithm>
#include <cctype>

#include "Common/CloudPath/CloudPath.h"
#include "Modules/Networking/ImageLoading/ThumbnailRequest.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

const std::set<std::string> kAllowedExtensions{"jpg", "jpeg", "png", "tiff", "tif", "bmp", "gif"};

}  // namespace

// The loader has to be owned by a shared pointer: scheduleThumbnailDownload takes a weak reference
// to it, which would be empty otherwise, and no fetched result would reach its completion.
std::shared_ptr<DKThumbnailsLoader> DKThumbnailsLoader::create(Fetch fetch, AccessToken accessToken, std::string domain,
                                                               double width, double height, unsigned cropType)
{
    return std::shared_ptr<DKThumbnailsLoader>(
        new DKThumbnailsLoader(std::move(fetch), std::move(accessToken), std::move(domain), width, height, cropType));
}

DKThumbnailsLoader::DKThumbnailsLoader(Fetch fetch, AccessToken accessToken, std::string domain, double width,
                                       double height, unsigned cropType)
    : m_fetch(std::move(fetch)), m_accessToken(std::move(accessToken)), m_domain(std::move(domain)), m_width(width),
      m_height(height), m_cropType(cropType)
{
}

bool DKThumbnailsLoader::isExtensionDisallowed(const std::string& extension) const
{
    MutexLock lock(m_mutex);
    return m_disallowedExtensions.contains(extension);
}

bool DKThumbnailsLoader::canDownloadThumbnail(const FileSystemItem& item)
{
    std::string extension = CloudPath::pathExtension(item.name());
    std::string lowered = extension;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    {
        MutexLock lock(m_mutex);
        if (m_disallowedExtensions.contains(extension))
            return false;
        if (!kAllowedExtensions.contains(lowered)) {
            // Remembered as spelled, so "TXT" and "txt" take an entry each, while "JPG" passes
            // because its lowered form is in the list. A refusal for size is not remembered, as it
            // concerns one item only.
            m_disallowedExtensions.insert(extension);
            return false;
        }
    }
    auto size = item.size();
    // The lower bound is exclusive and the upper one inclusive; an item without a size is refused.
    return size && static_cast<std::int64_t>(*size) > kMinimumSize && static_cast<std::int64_t>(*size) <= kMaximumSize;
}

std::string DKThumbnailsLoader::thumbnailURL(const FileSystemItem& item) const
{
    return ThumbnailRequest::url(m_domain, item.entryID(), m_width, m_height, m_cropType != 0);
}

void DKThumbnailsLoader::scheduleThumbnailDownload(const FileSystemItem& item, Completion completion)
{
    if (!canDownloadThumbnail(item)) {
        // A refusal runs the completion on the calling thread, before this method returns.
        if (completion)
            completion(std::nullopt, Error::make(kErrorDomain, -1, "Unsupported file type"));
        return;
    }
    // The token is read for each request: a token renewed since the mount is used at once.
    auto headers = ThumbnailRequest::headers(m_accessToken ? m_accessToken() : std::string());
    std::weak_ptr<DKThumbnailsLoader> weak = weak_from_this();
    m_fetch(thumbnailURL(item), headers, [weak, completion](std::optional<std::string> data, std::optional<Error> error) {
        // The completion runs on the global queue, so its work does not occupy the thread that
        // delivers the fetch's answer. The weak reference keeps a pending fetch from prolonging
        // the loader's life.
        DispatchQueue::global()->async([weak, completion, data = std::move(data), error = std::move(error)] {
            if (!weak.lock() || !completion)
                return;
            if (!error)
                completion(data, std::nullopt);
            else
                completion(std::nullopt, error);
        });
    });
}
