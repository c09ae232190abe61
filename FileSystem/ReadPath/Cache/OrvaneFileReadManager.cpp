#include "FileSystem/ReadPath/Cache/OrvaneFileReadManager.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <unistd.h>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/FileSystem/PositionalIO.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

constexpr int kNotFound = 404;

std::string parentOf(const std::string& path)
{
    return CloudPath::parent(path);
}

}  // namespace

OrvaneFileReadManager::OrvaneFileReadManager(std::shared_ptr<download::DownloadGateway> gateway,
                                             MetadataStorage& metadataDb, OVDownloadedFilesDataProvider& downloadedFiles)
    : m_gateway(std::move(gateway)), m_metadataDb(metadataDb), m_downloadedFiles(downloadedFiles)
{
}

download::Attributes OrvaneFileReadManager::attributesFor(const FileSystemItem& item)
{
    const auto seconds = std::chrono::duration<double>(item.modificationDate().value_or(0));
    return download::Attributes(static_cast<std::int64_t>(item.size().value_or(0)),
                                std::chrono::system_clock::time_point(
                                    std::chrono::duration_cast<std::chrono::system_clock::duration>(seconds)));
}

Expected<std::string> OrvaneFileReadManager::readFileAtPath(const std::string& path, const FileSystemItem& item,
                                                            std::int64_t offset, std::int64_t size)
{
    const auto attributes = attributesFor(item);
    std::weak_ptr<OrvaneFileReadManager> weakSelf = weak_from_this();
    const std::string entryId = item.entryID();
    m_gateway->download(path, item.groupID(), entryId, attributes, [](std::uint64_t) {},
                        [weakSelf, path, entryId](download::DownloadInfoPtr info, std::optional<Error> error) {
                            if (auto self = weakSelf.lock())
                                self->fullDownloadFinished(path, entryId, std::move(info), std::move(error));
                        });
    return randomOffsetRead(path, offset, size, entryId, attributes);
}

void OrvaneFileReadManager::fullDownloadFinished(const std::string& path, const std::string& entryId,
                                                 download::DownloadInfoPtr info, std::optional<Error> error)
{
    if (error) {
        DKLogError("Error downloading file", (nlohmann::json{{"path", path}, {"entryId", entryId}, {"error", error->message}}));
        if (error->code == kNotFound)
            handleMissingFile(path);
        reportErrorAsAnalyticsEvent(*error, path, entryId);
        return;
    }
    if (!info)
        return;
    m_downloadedFiles.setDownloadedFile(
        OVDownloadedFile{info->groupId(), info->entryId(), info->attributes().fileSize(),
                         std::chrono::duration<double>(info->attributes().modificationDate().time_since_epoch()).count()},
        info->cloudPath());
}

Expected<std::string> OrvaneFileReadManager::randomOffsetRead(const std::string& path, std::int64_t offset,
                                                              std::int64_t size, const std::string& entryId,
                                                              const download::Attributes& attributes)
{
    auto promise = std::make_shared<std::promise<Expected<std::string>>>();
    auto answer = promise->get_future();
    m_gateway->download(path, entryId, offset, size, attributes,
                        [promise](std::optional<std::string> data, std::optional<Error> error) {
                            if (data)
                                promise->set_value(std::move(*data));
                            else
                                promise->set_value(makeUnexpected(
                                    error.value_or(Error::make("com.orvane.orvanedrivefs.error", -1, "No data"))));
                        });
    auto result = answer.get();
    if (!result) {
        DKLogError("Unable to download file chunk",
                   (nlohmann::json{{"path", path}, {"error", result.error().message}, {"entryId", entryId}}));
        if (result.error().code == kNotFound)
            handleMissingFile(path);
        reportErrorAsAnalyticsEvent(result.error(), path, entryId);
    }
    return result;
}

void OrvaneFileReadManager::handleMissingFile(const std::string& path)
{
    (void)m_metadataDb.deleteItemAtPath(path, MetadataUsageContext::reading);
    if (auto* listing = m_listingDataProvider.load())
        listing->clearCacheForPath(parentOf(path));
}

void OrvaneFileReadManager::setAnalytics(OVAnalytics* analytics, std::string driveId)
{
    std::lock_guard lock(m_analyticsMutex);
    m_analytics = analytics;
    m_driveId = std::move(driveId);
}

void OrvaneFileReadManager::reportErrorAsAnalyticsEvent(const Error& error, const std::string& path,
                                                        const std::string& entryId)
{
    if (error.code != kNotFound)
        return;
    OVAnalytics* analytics = nullptr;
    std::string driveId;
    {
        std::lock_guard lock(m_analyticsMutex);
        analytics = m_analytics;
        driveId = m_driveId;
    }
    if (analytics)
        analytics->fireFileMissingEvent(FileMissingAnalyticsEvent::make(std::move(driveId), path, entryId, 1));
}

Expected<std::string> OrvaneFileReadManager::readFromFile(const std::filesystem::path& path, std::int64_t offset,
                                                          std::int64_t size)
{
    if (offset < 0 || size < 0)
        return makeUnexpected(Error::make(kPOSIXErrorDomain, EINVAL, "Invalid range"));
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return makeUnexpected(posixError(errno));
    std::string data(static_cast<size_t>(size), '\0');
    ssize_t got = readAllAt(descriptor, data.data(), data.size(), static_cast<off_t>(offset));
    if (got < 0) {
        int code = errno;
        ::close(descriptor);
        return makeUnexpected(posixError(code));
    }
    ::close(descriptor);
    data.resize(static_cast<size_t>(got));
    return data;
}

bool OrvaneFileReadManager::isFileBeingDownload(const std::string& path)
{
    return m_gateway->isDownloadInProgress(path, std::nullopt);
}

void OrvaneFileReadManager::renameFileAtPath(const std::string& from, const std::string& to)
{
    m_gateway->moveDownload(from, to);
    m_downloadedFiles.moveDownloadedFile(from, to);
}
