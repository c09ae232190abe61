/*
 * Wires the thumbnail provider to its two picture sources: a builder that makes a remote loader
 * for a drive, and a function that decodes local files. All the loaders share one transport, while
 * the token and cache folder are looked up each time the builder runs.
 */
#include "App/Thumbnails/DKThumbnailProviderFactory.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "Common/Logger/Logger.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Modules/Networking/ImageLoading/ImageLoader.h"
#include "Platform/Paths/HomeFolder.h"
#include "Services/DrivesService/DKDrivesService.h"

std::shared_ptr<DKThumbnailProvider> DKThumbnailProviderFactory::thumbnailProviderWithWorkingDirectory(
    std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory, std::shared_ptr<DKDrivesService> drivesService,
    const std::shared_ptr<OVListenersDispatcherProtocol>& listenersDispatcher, std::filesystem::path trustedCertificates)
{
    auto transport = ImageLoader::sessionTransport(trustedCertificates);
    // Held weakly so that the provider, which keeps the builder, does not prolong the drives
    // service's life.
    std::weak_ptr<DKDrivesService> weakService = drivesService;
    auto builder = [weakService, workingDirectory, transport](const std::shared_ptr<const Drive>& drive)
        -> std::shared_ptr<DKRemoteThumbnailLoader> {
        // Every condition the loader needs is checked here; a missing one gives a null loader, and
        // only an unreadable token is logged.
        auto service = weakService.lock();
        if (!service || !drive || !workingDirectory)
            return nullptr;
        auto token = service->readTokenForDrive(*drive);
        if (!token) {
            Logger::sharedLogger()->error("Thumbnailer canno read token for drive",
                                          {{"driveID", drive->driveID()}, {"error", errorMessage(token.error())}});
            return nullptr;
        }
        auto cacheFolder = workingDirectory->cacheFolderDirectory(drive->driveName, drive->driveUUID, HomeFolder::loginName());
        if (!cacheFolder)
            return nullptr;
        auto images = std::make_shared<ImageLoader>(*cacheFolder, transport);
        return std::make_shared<DKRemoteThumbnailLoader>(std::move(images), drive, token->accessToken);
    };
    // The builder captured its own copy of the working directory, so moving the parameter away
    // here leaves the builder's pointer intact.
    return DKThumbnailProvider::create(std::move(workingDirectory), std::move(builder), previewOfFileAtPath,
                                       listenersDispatcher, DispatchQueue::createSerial(kQueueLabel),
                                       DispatchQueue::main());
}

std::optional<ThumbnailImage> DKThumbnailProviderFactory::previewOfFileAtPath(const std::string& path, int width, int height)
{
    if (path.empty() || width <= 0 || height <= 0)
        return std::nullopt;
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // Asking the reader for a smaller picture spares holding the full-size one. The size is the
    // stored one, before any rotation the file's metadata asks for, and may be invalid when the
    // format does not tell it.
    if (size.isValid() && (size.width() > width || size.height() > height))
        reader.setScaledSize(size.scaled(width, height, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Catches what the first scaling missed: an unknown size or a rotated picture. For a 200x100
    // box, a stored 4000x3000 picture is read at 133x100, becomes 100x133 when turned, and is
    // reduced here to 75x100.
    if (image.width() > width || image.height() > height)
        image = image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return ThumbnailImage{{}, std::vector<unsigned char>(bytes.begin(), bytes.end())};
}
