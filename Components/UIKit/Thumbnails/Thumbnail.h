// What a file row shows as its icon: a preview image that a loader delivers later, or the generic icon
// of the file's kind. A load can be cancelled atomically, and its result reaches the caller only on the
// main queue and only while the load is not cancelled, so a late image for an earlier file never
// replaces a later one.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"

// An image as the loaders hand it over: a named image of the application's resources, or encoded bytes
// (PNG, JPEG) of a preview.
struct ThumbnailImage {
    std::string imageName;
    std::vector<unsigned char> encoded;
};

// Thread-safe: all methods.
class ThumbnailLoadOperation {
public:
    ThumbnailLoadOperation() = default;
    ~ThumbnailLoadOperation() { cancel(); }
    void cancel() { m_canceled.store(true); }
    bool isCanceled() const { return m_canceled.load(); }

private:
    std::atomic<bool> m_canceled = false;
};

// Immutable. The loader may complete on any thread.
class Thumbnail {
public:
    using Completion = std::function<void(std::optional<ThumbnailImage> image, std::optional<Error> error)>;
    using Loader = std::function<void(Completion completion, int width, int height)>;

    static std::shared_ptr<Thumbnail> preview(std::string fileExtension, int fileMimeType, Loader loader);
    // The kind's icon, delivered at once.
    static std::shared_ptr<Thumbnail> mimeIcon(std::string fileExtension, int fileMimeType);

    // Starts a load; the completion runs on the main queue unless the operation was cancelled by then
    // (at once when the loader answers on the main queue itself).
    std::shared_ptr<ThumbnailLoadOperation> load(int width, int height, Completion completion) const;

    const std::string& fileExtension() const { return m_fileExtension; }
    int fileMimeType() const { return m_fileMimeType; }

private:
    Thumbnail(std::string fileExtension, int fileMimeType, Loader loader);

    // Set once in the constructor.
    const std::string m_fileExtension;
    const int m_fileMimeType;
    const Loader m_loader;
};
