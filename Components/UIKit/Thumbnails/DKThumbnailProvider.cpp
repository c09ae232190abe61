#include "Components/UIKit/Thumbnails/DKThumbnailProvider.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/EventBus/OVEventType.h"
#include "Common/EventBus/OVListenersDispatcherProtocol.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Modules/Networking/APIClient/BackendProvider/DKDrivesServiceSavedDriveEvent.h"
#include "Platform/Paths/HomeFolder.h"

std::shared_ptr<DKThumbnailProvider> DKThumbnailProvider::create(
    std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory, LoaderBuilder remoteThumbnailLoaderBuilder,
    PreviewGenerator previewGenerator, const std::shared_ptr<OVListenersDispatcherProtocol>& listenersDispatcher,
    DispatchQueuePtr thumbnailsQueue, DispatchQueuePtr callbacksQueue)
{
    auto provider = std::shared_ptr<DKThumbnailProvider>(
        new DKThumbnailProvider(std::move(workingDirectory), std::move(remoteThumbnailLoaderBuilder),
                                std::move(previewGenerator), std::move(thumbnailsQueue), std::move(callbacksQueue)));
    if (listenersDispatcher)
        listenersDispatcher->addListener(provider, OVEventType::of<DKDrivesServiceSavedDriveEvent>());
    return provider;
}

DKThumbnailProvider::DKThumbnailProvider(std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory,
                                         LoaderBuilder builder, PreviewGenerator previewGenerator,
                                         DispatchQueuePtr thumbnailsQueue, DispatchQueuePtr callbacksQueue)
    : m_workingDirectory(std::move(workingDirectory)), m_loaderBuilder(std::move(builder)),
      m_previewGenerator(std::move(previewGenerator)), m_thumbnailsQueue(std::move(thumbnailsQueue)),
      m_callbacksQueue(std::move(callbacksQueue))
{
}

std::shared_ptr<Thumbnail> DKThumbnailProvider::thumbnail(const std::string& path, const std::optional<std::string>& entryId,
                                                          const std::shared_ptr<const Drive>& drive,
                                                          const TransferOrigin& origin, int mimeType)
{
    // A folder is a folder whatever kind it was given: it never starts a preview.
    if (!path.empty() && path.back() == '/')
        return Thumbnail::mimeIcon("", MimeType::kFolder);
    if (mimeType != MimeType::kImage)
        return Thumbnail::mimeIcon(MimeType::fileExtension(path), mimeType);
    std::weak_ptr<DKThumbnailProvider> weak = weak_from_this();
    int from = origin.isOnline ? kOriginCacheFolder : kOriginSyncFolder;
    return Thumbnail::preview(MimeType::fileExtension(path), mimeType,
                              [weak, path, entryId, drive, from](Thumbnail::Completion completion, int width, int height) {
                                  if (auto self = weak.lock())
                                      self->thumbnailForFile(path, entryId, drive, from, width, height, std::move(completion));
                                  else if (completion)
                                      completion(std::nullopt, std::nullopt);
                              });
}

std::optional<std::string> DKThumbnailProvider::cachePathForOrigin(int origin, const Drive& drive) const
{
    if (!m_workingDirectory)
        return std::nullopt;
    if (origin == kOriginCacheFolder)
        return m_workingDirectory->cacheFolderDirectory(drive.driveName, drive.driveUUID, HomeFolder::loginName());
    if (origin == kOriginSyncFolder)
        return m_workingDirectory->syncFoldeDirectory(drive.driveName, drive.driveUUID);
    return std::nullopt;
}

void DKThumbnailProvider::thumbnailForFile(const std::string& path, const std::optional<std::string>& entryId,
                                           const std::shared_ptr<const Drive>& drive, int origin, int width,
                                           int height, Completion completion)
{
    // The local path: the origin's folder with the file's components, none of which may leave it.
    std::optional<std::string> localPath;
    auto components = CloudPath::components(path);
    bool plain = !components.empty() && std::all_of(components.begin(), components.end(), CloudPath::isPlainComponent);
    if (drive && plain)
        if (auto folder = cachePathForOrigin(origin, *drive)) {
            localPath = *folder;
            for (const auto& component : components)
                localPath = CloudPath::join(*localPath, component);
        }
    if (!localPath) {
        deliver(std::move(completion), std::nullopt);
        return;
    }
    if (auto cached = m_cache.objectForKey(*localPath); cached && completion)
        completion(*cached, std::nullopt);
    std::weak_ptr<DKThumbnailProvider> weak = weak_from_this();
    m_thumbnailsQueue->async([weak, localPath = *localPath, entryId, drive, width, height, completion]() mutable {
        if (auto self = weak.lock())
            self->produce(localPath, entryId, drive, width, height, std::move(completion));
    });
}

void DKThumbnailProvider::produce(const std::string& localPath, const std::optional<std::string>& entryId,
                                  const std::shared_ptr<const Drive>& drive, int width, int height, Completion completion)
{
    if (m_previewGenerator)
        if (auto preview = m_previewGenerator(localPath, width, height)) {
            m_cache.setObject(std::make_shared<ThumbnailImage>(*preview), localPath);
            deliver(std::move(completion), std::move(preview));
            return;
        }
    if (!entryId || entryId->empty()) {
        m_cache.removeObjectForKey(localPath);
        deliver(std::move(completion), std::nullopt);
        return;
    }
    auto loader = loaderForDrive(drive);
    if (!loader) {
        deliver(std::move(completion), std::nullopt);
        return;
    }
    std::weak_ptr<DKThumbnailProvider> weak = weak_from_this();
    loader->downloadThumbnailForEntryId(*entryId, width, height, true,
                                        [weak, localPath, completion](std::optional<ThumbnailImage> image, std::optional<Error>) mutable {
                                            auto self = weak.lock();
                                            if (!self) {
                                                if (completion)
                                                    completion(std::nullopt, std::nullopt);
                                                return;
                                            }
                                            if (image)
                                                self->m_cache.setObject(std::make_shared<ThumbnailImage>(*image), localPath);
                                            else
                                                self->m_cache.removeObjectForKey(localPath);
                                            self->deliver(std::move(completion), std::move(image));
                                        });
}

void DKThumbnailProvider::deliver(Completion completion, std::optional<ThumbnailImage> image)
{
    if (!completion)
        return;
    m_callbacksQueue->async([completion = std::move(completion), image = std::move(image)]() mutable {
        completion(std::move(image), std::nullopt);
    });
}

std::shared_ptr<DKRemoteThumbnailLoader> DKThumbnailProvider::loaderForDrive(const std::shared_ptr<const Drive>& drive)
{
    if (!drive)
        return nullptr;
    MutexLock lock(m_mutex);
    if (auto found = m_remoteLoaders.find(drive->driveID()); found != m_remoteLoaders.end())
        return found->second;
    auto loader = m_loaderBuilder ? m_loaderBuilder(drive) : nullptr;
    if (loader)
        m_remoteLoaders[drive->driveID()] = loader;
    return loader;
}

void DKThumbnailProvider::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    auto saved = std::dynamic_pointer_cast<const DKDrivesServiceSavedDriveEvent>(event);
    if (!saved || !saved->account().drive)
        return;
    MutexLock lock(m_mutex);
    m_remoteLoaders.erase(saved->account().drive->driveID());
}
