#include "Components/UIKit/Thumbnails/Thumbnail.h"

#include <cstdlib>

#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"

Thumbnail::Thumbnail(std::string fileExtension, int fileMimeType, Loader loader)
    : m_fileExtension(std::move(fileExtension)), m_fileMimeType(fileMimeType), m_loader(std::move(loader))
{
    if (!MimeType::imageName(fileMimeType))
        std::abort();  // an unexpected enumeration value: a programming error
}

std::shared_ptr<Thumbnail> Thumbnail::preview(std::string fileExtension, int fileMimeType, Loader loader)
{
    return std::shared_ptr<Thumbnail>(new Thumbnail(std::move(fileExtension), fileMimeType, std::move(loader)));
}

std::shared_ptr<Thumbnail> Thumbnail::mimeIcon(std::string fileExtension, int fileMimeType)
{
    auto name = MimeType::imageName(fileMimeType).value_or("mime_unknown");
    return preview(std::move(fileExtension), fileMimeType, [name](Completion completion, int, int) {
        completion(ThumbnailImage{name, {}}, std::nullopt);
    });
}

std::shared_ptr<ThumbnailLoadOperation> Thumbnail::load(int width, int height, Completion completion) const
{
    auto operation = std::make_shared<ThumbnailLoadOperation>();
    std::weak_ptr<ThumbnailLoadOperation> weakOperation = operation;
    // The operation is held weakly: a released operation counts as cancelled.
    auto deliver = [weakOperation, completion = std::move(completion)](std::optional<ThumbnailImage> image,
                                                                       std::optional<Error> error) {
        auto live = [weakOperation] {
            auto current = weakOperation.lock();
            return current && !current->isCanceled();
        };
        if (!live())
            return;
        if (MainQueue::isMainThread()) {
            completion(std::move(image), std::move(error));
            return;
        }
        DispatchQueue::main()->async([live, completion, image = std::move(image), error = std::move(error)]() mutable {
            if (live())
                completion(std::move(image), std::move(error));
        });
    };
    m_loader(std::move(deliver), width, height);
    return operation;
}
