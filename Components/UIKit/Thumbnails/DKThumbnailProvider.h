// The pictures of the main window's file lists (recent files, search results, skipped files): a preview
// for image files, made from the local copy when there is one, else downloaded from the service for the
// cloud entry through the drive's remote loader; the kind's icon for everything else. Pictures are held
// in memory by local path (any letter case) and on disk by each drive's image cache.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Common/Collections/OVCaseInsensitiveCache.h"
#include "Common/EventBus/OVEventListener.h"
#include "Components/UIKit/Thumbnails/DKRemoteThumbnailLoader.h"
#include "Components/UIKit/Thumbnails/OVThumbnailsProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

struct Drive;
class OrvaneDriveWorkingDirectory;
class OVListenersDispatcherProtocol;

// Thread-safe: the loaders are guarded by m_mutex (the builder runs under it; it calls nothing of this
// provider); the cache is thread-safe on its own. Previews are made and downloads started on the
// thumbnails queue; completions run on the callbacks queue, except an in-memory hit (on the caller's
// thread) and a download finished after the provider has gone (on the global queue). Make it with
// create(): it registers itself for drive-saved events.
class DKThumbnailProvider : public OVThumbnailsProvider,
                            public OVEventListener,
                            public std::enable_shared_from_this<DKThumbnailProvider> {
public:
    // Where a file's local copy lives: the drive's cache folder (a file of the mounted drive) or its
    // sync folder (a file kept offline).
    static constexpr int kOriginCacheFolder = 0;
    static constexpr int kOriginSyncFolder = 1;

    using Completion = std::function<void(std::optional<ThumbnailImage> image, std::optional<Error> error)>;
    // A drive's remote loader, or none (its token cannot be read).
    using LoaderBuilder = std::function<std::shared_ptr<DKRemoteThumbnailLoader>(const std::shared_ptr<const Drive>& drive)>;
    // The local preview of a file at most width x height: its encoded picture, or none when the file is
    // missing or is no picture the generator reads.
    using PreviewGenerator = std::function<std::optional<ThumbnailImage>(const std::string& localPath, int width, int height)>;

    static std::shared_ptr<DKThumbnailProvider> create(std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory,
                                                       LoaderBuilder remoteThumbnailLoaderBuilder,
                                                       PreviewGenerator previewGenerator,
                                                       const std::shared_ptr<OVListenersDispatcherProtocol>& listenersDispatcher,
                                                       DispatchQueuePtr thumbnailsQueue, DispatchQueuePtr callbacksQueue);

    // What a row of `path` (in the drive; a folder's ends in "/") shows: the folder icon for a folder
    // path, whatever the kind; a preview of an image (kind 7) loaded from the cache folder for an online
    // transfer, else the sync folder; otherwise the kind's icon, which costs nothing.
    std::shared_ptr<Thumbnail> thumbnail(const std::string& path, const std::optional<std::string>& entryId,
                                         const std::shared_ptr<const Drive>& drive, const TransferOrigin& origin,
                                         int mimeType) override;
    // The picture of one file at the size: a cached one at once (on this thread), then the local preview,
    // else the service's rendition of the entry, else none. A path that leaves the origin's folder ("..")
    // or an origin without a folder gives none.
    void thumbnailForFile(const std::string& path, const std::optional<std::string>& entryId,
                          const std::shared_ptr<const Drive>& drive, int origin, int width, int height,
                          Completion completion);
    // The folder of an origin for the drive; none for another origin or when it cannot be made.
    std::optional<std::string> cachePathForOrigin(int origin, const Drive& drive) const;
    // The drive's loader, built on first use (a failed build is tried again next time).
    std::shared_ptr<DKRemoteThumbnailLoader> loaderForDrive(const std::shared_ptr<const Drive>& drive);

    // A saved drive (a new token, perhaps): its loader is built again on the next download.
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

private:
    DKThumbnailProvider(std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory, LoaderBuilder builder,
                        PreviewGenerator previewGenerator, DispatchQueuePtr thumbnailsQueue,
                        DispatchQueuePtr callbacksQueue);
    void produce(const std::string& localPath, const std::optional<std::string>& entryId,
                 const std::shared_ptr<const Drive>& drive, int width, int height, Completion completion);
    void deliver(Completion completion, std::optional<ThumbnailImage> image);

    // Set once in the constructor.
    const std::shared_ptr<const OrvaneDriveWorkingDirectory> m_workingDirectory;
    const LoaderBuilder m_loaderBuilder;
    const PreviewGenerator m_previewGenerator;
    const DispatchQueuePtr m_thumbnailsQueue;
    const DispatchQueuePtr m_callbacksQueue;
    // Thread-safe on its own.
    OVCaseInsensitiveCache<ThumbnailImage> m_cache;
    Mutex m_mutex;
    std::map<std::string, std::shared_ptr<DKRemoteThumbnailLoader>> m_remoteLoaders GUARDED_BY(m_mutex);
};
