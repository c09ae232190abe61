#include "FileSystem/ReadPath/Manager/OrvaneFSManager.h"

#include <cerrno>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Cache/FileSystemMergingChunkStorageEngine.h"
#include "FileSystem/ReadPath/Download/DownloadChunkSizeSpecifier.h"
#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Platform/FileSystem/PosixError.h"

static_assert(OrvaneFSManager::kChunkSize == DownloadChunkSizeSpecifier::kChunkSize);

namespace {

constexpr const char* kNameCharactersCode = "FILESYSTEM_NAME_CHARACTERS";
constexpr const char* kNameCannotContain = "Name cannot contain special characters.";

}  // namespace

OrvaneFSManager::OrvaneFSManager(StorageWebAPI& webAPI, MetadataStorage& metadataDb,
                                 InMemoryDownloadedFilesDataProvider& downloadedFiles,
                                 std::shared_ptr<OrvaneFileReadManager> readManager, std::filesystem::path cacheFolder)
    : m_webAPI(webAPI)
    , m_metadataDb(metadataDb)
    , m_downloadedFiles(downloadedFiles)
    , m_readManager(std::move(readManager))
    , m_cacheFolder(std::move(cacheFolder))
{
}

std::chrono::duration<double> OrvaneFSManager::requestTimeout() const
{
    return m_readManager ? m_readManager->requestTimeout()
                         : std::chrono::duration<double>(OrvaneFileReadManager::kDefaultRequestTimeout);
}

bool OrvaneFSManager::isReadStalled(const std::string& path, const std::string& entryId)
{
    return m_readManager && m_readManager->isStalled(path, entryId);
}

std::optional<std::string> OrvaneFSManager::failureMessage(const nlohmann::json& body)
{
    if (!body.is_object())
        return std::nullopt;
    if (auto errors = body.find("errors"); errors != body.end() && errors->is_array() && !errors->empty() &&
                                           (*errors)[0].is_object()) {
        const auto& first = (*errors)[0];
        if (auto message = first.find("msg"); message != first.end() && message->is_string())
            return message->get<std::string>();
    }
    if (auto inputErrors = body.find("inputErrors"); inputErrors != body.end() && inputErrors->is_object()) {
        auto name = inputErrors->find("name");
        if (name != inputErrors->end() && name->is_array() && !name->empty() && (*name)[0].is_object()) {
            const auto& first = (*name)[0];
            auto code = first.find("code");
            if (code != first.end() && code->is_string()) {
                if (code->get<std::string>() == kNameCharactersCode)
                    return std::string(kNameCannotContain);
                if (auto message = first.find("msg"); message != first.end() && message->is_string())
                    return message->get<std::string>();
            }
        }
    }
    if (auto message = body.find("errorMessage"); message != body.end() && message->is_string())
        return message->get<std::string>();
    return std::nullopt;
}

Expected<OrvaneFSManager::CreatedFolder> OrvaneFSManager::createDirectoryAtPath(const std::string& path)
{
    DKLogInfo("[FOLDER] create folder on CFS", (nlohmann::json{{"path", path}}));
    auto response = m_webAPI.createFolderAtPath(path);
    const auto status = response.statusCode();
    const nlohmann::json body = response.responseObject.value_or(nlohmann::json());
    CreatedFolder created;
    if (status >= 200 && status <= 299) {
        DKLogInfo("[FOLDER] create folder success", (nlohmann::json{{"path", path}}));
        created.madeNow = true;
        if (body.is_object()) {
            for (const char* key : {"id", "entryId"})
                if (auto id = body.find(key); id != body.end() && id->is_string()) {
                    created.entryID = id->get<std::string>();
                    break;
                }
            if (auto stamp = body.find("lastModifiedTimestamp"); stamp != body.end() && stamp->is_number())
                created.modificationDate = static_cast<double>(stamp->get<std::int64_t>() / 1000);
        }
        return created;
    }
    if (status == 409) {
        DKLogInfo("[FOLDER] create folder alreaddy exists", (nlohmann::json{{"path", path}}));
        if (body.is_object()) {
            auto errors = body.find("errors");
            if (errors != body.end() && errors->is_array() && !errors->empty() && (*errors)[0].is_object()) {
                auto resource = (*errors)[0].find("resource");
                if (resource != (*errors)[0].end() && resource->is_object()) {
                    auto id = resource->find("id");
                    if (id != resource->end() && id->is_string())
                        created.entryID = id->get<std::string>();
                }
            }
        }
        return created;
    }
    Error error = Error::make(kErrorDomain, -1, "Failed to create folder.");
    if (auto message = failureMessage(body))
        error.userInfo[Error::kLocalizedDescriptionKey] = *message;
    DKLogError("[FOLDER] create folder failed",
               (nlohmann::json{{"path", path}, {"response", body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)},
                               {"statusCode", status}}));
    return makeUnexpected(std::move(error));
}

Status OrvaneFSManager::moveItemAtPath(const std::string& source, const std::string& destination)
{
    std::optional<Error> error;
    if (m_webAPI.moveItemAtPath(source, destination, error))
        return {};
    return makeUnexpected(error.value_or(Error::make(kErrorDomain, -1, "The move failed.")));
}

bool OrvaneFSManager::isUnanswered(const Error& error)
{
    // The service's own answers come with its status (CFSWebAPI's domain); only the transport's errors
    // of a request without an answer keep the backend's domain.
    return error.domain == OVBackendError::domain;
}

Status OrvaneFSManager::deleteItemAtPath(const std::string& path)
{
    auto response = m_webAPI.deleteItemAtPath(path);
    const auto status = response.statusCode();
    if (response.success() || status == 404)
        return {};
    if (status == 401 || status == 403)
        return makeUnexpected(Error::make(kPOSIXErrorDomain, EACCES, "The service refused the delete."));
    DKLogError("Deleting item in cloud failed", (nlohmann::json{{"path", path}, {"statusCode", status}}));
    return makeUnexpected(response.error.value_or(Error::make(kErrorDomain, status, "The delete failed.")));
}

std::optional<std::filesystem::path> OrvaneFSManager::localPathFor(const std::string& path) const
{
    auto local = CachePaths::join(m_cacheFolder, path);
    if (!local)
        return std::nullopt;
    return *local;
}

bool OrvaneFSManager::isMissingCopy(const Error& error)
{
    return error.domain == kPOSIXErrorDomain && (error.code == ENOENT || error.code == ENOTDIR);
}

Expected<std::string> OrvaneFSManager::readDirectly(const std::string& path, std::int64_t offset, std::int64_t size)
{
    auto local = localPathFor(path);
    if (!local)
        return makeUnexpected(Error::make(kPOSIXErrorDomain, EINVAL, "The path has no local copy."));
    auto bytes = OrvaneFileReadManager::readFromFile(*local, offset, size);
    if (!bytes)
        DKLogError("Reading directly failed", (nlohmann::json{{"path", path}, {"error", bytes.error().message}}));
    return bytes;
}

Expected<std::string> OrvaneFSManager::downloadFile(const std::string& path, std::int64_t offset, std::int64_t size,
                                                    bool reDownload, bool isFileToBeCreated)
{
    if (isFileToBeCreated)
        return readDirectly(path, offset, size);
    auto downloaded = m_downloadedFiles.downloadedFileAtPath(path);
    if (!reDownload && downloaded && !downloaded->entryId.empty()) {
        auto bytes = readDirectly(path, offset, size);
        if (bytes || !isMissingCopy(bytes.error()))
            return bytes;
        // The recorded copy is gone (the cache was cleaned since): the version is the cloud's to read
        // again, and its next full download makes a new copy.
        DKLogInfo("Downloaded copy missing: reading the cloud's version", (nlohmann::json{{"path", path}}));
        m_downloadedFiles.removeDownloadedFileWithPath(path);
        downloaded.reset();
    }
    auto item = m_metadataDb.itemAtPath(path, MetadataUsageContext::reading);
    // A file whose record could not be stored (its folder listed on a full disk) is known to its folder's
    // listing only: its bytes are read as any listed file's.
    if (!item && m_readManager)
        if (auto listed = m_readManager->listedFileAtPath(path))
            item = std::move(*listed);
    if (!item) {
        DKLogError("Missing filesystem item", (nlohmann::json{{"path", path}}));
        return makeUnexpected(item.error());
    }
    if (!downloaded || downloaded->entryId != item->entryID()) {
        // A read at or past the end of the file answers no bytes; the download engine refuses such a range.
        if (offset >= item->size())
            return std::string();
        if (!m_readManager)
            return makeUnexpected(Error::make(kErrorDomain, -1, "No read path for cloud files."));
        // The kernel's read of a file whose folder the service just left unanswered (the open before it,
        // a look-up in the folder) would wait a whole time-out more: it fails at once, unless a download
        // of the file runs, whose bytes may come meanwhile, or the chunk cache holds the bytes.
        const bool inCall = StorageCallDeadline::isInCall();
        const auto folder = CloudPath::parent(path);
        if (inCall && m_webAPI.isStalledFolder(folder) && !m_readManager->isFileBeingDownload(path) &&
            !holdsCachedChunks(path, *item, offset, size))
            return makeUnexpected(OrvaneFileReadManager::callTimedOutError());
        // What the read may wait for the service: a read that had only the rest of its call's time says
        // nothing of the folder when it goes unanswered.
        const auto share = inCall ? StorageCallDeadline::timeoutForNextRequest(requestTimeout()) : std::nullopt;
        auto bytes = m_readManager->readFileAtPath(path, *item, offset, size);
        const auto timedOut = OrvaneFileReadManager::callTimedOutError();
        if (inCall && !bytes && bytes.error().domain == timedOut.domain && bytes.error().code == timedOut.code && share &&
            StorageCallDeadline::isRealShare(*share, requestTimeout()))
            m_webAPI.noteStalledFolder(folder);
        return bytes;
    }
    return readDirectly(path, offset, size);
}

bool OrvaneFSManager::holdsCachedChunks(const std::string& path, const FileSystemItem& item, std::int64_t offset,
                                        std::int64_t size) const
{
    const auto fileSize = static_cast<std::int64_t>(item.size().value_or(0));
    const auto end = std::min(offset + size, fileSize);  // one past the last byte asked for
    if (offset < 0 || offset >= end)
        return false;
    download::ChunkedDownloadInfo info{{}, item.entryID(), path, kChunkSize, OrvaneFileReadManager::attributesFor(item)};
    auto ranges = FileSystemMergingChunkStorageEngine(m_cacheFolder / kChunkCacheFolderName).existingChunks(info);
    // The units of the range, in order: each must lie in a stored run (the runs come sorted).
    auto unit = offset / kChunkSize;
    const auto last = (end - 1) / kChunkSize;
    for (const auto& run : ranges) {
        if (run.lower > unit)
            break;
        if (run.upper >= unit)
            unit = run.upper + 1;
        if (unit > last)
            return true;
    }
    return false;
}

bool OrvaneFSManager::isFileBeingDownload(const std::string& path)
{
    return m_readManager && m_readManager->isFileBeingDownload(path);
}

Status OrvaneFSManager::downloadWholeFile(const std::string& path, const FileSystemItem& item)
{
    if (!m_readManager)
        return makeUnexpected(Error::make(kErrorDomain, -1, "No read path for cloud files."));
    return m_readManager->fullDownload(path, item).get();
}

bool OrvaneFSManager::waitForWholeFileDownloads(const std::string& path)
{
    return !m_readManager || m_readManager->waitForFullDownloadsOfPath(path, kWholeFileDownloadsWait);
}

Expected<std::string> OrvaneFSManager::downloadRange(const std::string& path, const FileSystemItem& item,
                                                     std::int64_t offset, std::int64_t size)
{
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= item.size().value_or(0))
        return std::string();
    if (!m_readManager)
        return makeUnexpected(Error::make(kErrorDomain, -1, "No read path for cloud files."));
    return m_readManager->randomOffsetRead(path, offset, size, item.entryID(), OrvaneFileReadManager::attributesFor(item));
}

void OrvaneFSManager::renameFileAtPath(const std::string& source, const std::string& destination)
{
    if (m_readManager)
        m_readManager->renameFileAtPath(source, destination);
    else
        m_downloadedFiles.moveDownloadedFileWithSource(source, destination);
}
