#include "Components/UIKit/Thumbnails/DKRemoteThumbnailLoader.h"

#include <cctype>

#include "Common/Models/Drive.h"
#include "Modules/Networking/ImageLoading/ThumbnailRequest.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// Letters, digits, dots and dashes, then at most one ":" and a port of digits.
bool isPlainHost(const std::string& domain)
{
    auto colon = domain.find(':');
    std::string host = domain.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-')
        return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-')
            return false;
    if (colon == std::string::npos)
        return true;
    std::string port = domain.substr(colon + 1);
    if (port.empty() || port.size() > 5)
        return false;
    for (unsigned char c : port)
        if (!std::isdigit(c))
            return false;
    return true;
}

}  // namespace

DKRemoteThumbnailLoader::DKRemoteThumbnailLoader(std::shared_ptr<ImageLoader> imageManager,
                                                 std::shared_ptr<const Drive> drive, std::string accessToken)
    : m_imageManager(std::move(imageManager)), m_drive(std::move(drive)), m_accessToken(std::move(accessToken))
{
}

std::optional<std::string> DKRemoteThumbnailLoader::thumbnailURLForEntryId(const std::string& entryId, const Drive& drive,
                                                                           double width, double height, bool crop)
{
    if (!isPlainHost(drive.domainURLString))
        return std::nullopt;
    return ThumbnailRequest::url(drive.domainURLString, entryId, width, height, crop);
}

void DKRemoteThumbnailLoader::downloadThumbnailForEntryId(const std::string& entryId, double width, double height,
                                                          bool crop, Completion completion) const
{
    auto url = m_drive ? thumbnailURLForEntryId(entryId, *m_drive, width, height, crop) : std::nullopt;
    if (!url || !m_imageManager) {
        DispatchQueue::global()->async([completion] {
            if (completion)
                completion(std::nullopt, Error::make(ImageLoader::kErrorDomain, -1, "The drive has no plain host"));
        });
        return;
    }
    m_imageManager->load(*url, ThumbnailRequest::headers(m_accessToken),
                   [completion](std::optional<std::string> data, std::optional<Error> error) {
                       DispatchQueue::global()->async([completion, data = std::move(data), error = std::move(error)] {
                           if (!completion)
                               return;
                           if (error) {
                               completion(std::nullopt, error);
                               return;
                           }
                           if (!data || data->empty()) {
                               completion(std::nullopt, std::nullopt);
                               return;
                           }
                           completion(ThumbnailImage{{}, std::vector<unsigned char>(data->begin(), data->end())},
                                      std::nullopt);
                       });
                   });
}
