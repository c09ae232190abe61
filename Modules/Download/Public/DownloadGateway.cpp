/*
 * Passes requests on to two coordinators, one for unit chunks and one for whole files, and turns
 * their Expected results into the value and error pairs that callers receive. A range read tries
 * the whole-file side first and goes to the chunk side only when that yields nothing. Cancelling
 * reaches both sides, while progress queries and moves reach the whole-file side alone. The three
 * pointers are set in the constructor and not reassigned here, so the methods take no lock of
 * their own.
 */
#include "Modules/Download/Public/DownloadGateway.h"

#include "Modules/Download/Internal/Coordinators/ChunkedDownloadCoordinator.h"
#include "Modules/Download/Internal/Coordinators/FileDownloadCoordinator.h"
#include "Platform/Identifiers/UUIDString.h"

namespace download {

namespace {
// Shared by the log lines of the range read, so they carry the same function name whichever way
// the read is served.
constexpr const char* kRangeFunction = "download(path:entryId:offset:size:attributes:completion:)";
}


// Both coordinators share one logger and one aggregator, so these are copied into the create()
// calls. The logger is moved only into m_logger, which is declared last and therefore initialized
// last; moving it sooner, or declaring m_logger ahead of the coordinators, would hand them a null
// logger.
DownloadGateway::DownloadGateway(std::int64_t minimalChunkSize, std::shared_ptr<ChunkSizeSpecifier> chunkSizeSpecifier,
                                 StorageFactory chunkStorageFactory, std::shared_ptr<ChunkDownloader> chunkDownloader,
                                 std::shared_ptr<DownloadedFilesStorage> fileStorage,
                                 std::shared_ptr<MetricsAggregator> metricsAggregator,
                                 std::shared_ptr<FileDownloader> fileDownloader, std::shared_ptr<DownloadLogger> logger)
    : m_chunkedDownloadCoordinator(ChunkedDownloadCoordinator::create(minimalChunkSize, std::move(chunkSizeSpecifier),
                                                                      std::move(chunkStorageFactory),
                                                                      std::move(chunkDownloader), logger,
                                                                      metricsAggregator, makeUUIDString))
    , m_fileDownloadCoordinator(FileDownloadCoordinator::create(std::move(fileDownloader), std::move(fileStorage),
                                                                logger, metricsAggregator))
    , m_logger(std::move(logger))
{
}

DownloadGateway::~DownloadGateway() = default;

// For example, when no whole-file copy can deliver 50 bytes from offset 100, read() returns none
// and the same 100 and 50 go on to downloadChunk() unchanged.
void DownloadGateway::download(const std::string& path, const std::string& entryId, std::int64_t offset,
                               std::int64_t size, const Attributes& attributes, DataCompletion completion)
{
    // Asked once per call, so the lines below are written only if params was filled; otherwise it
    // stays a null JSON value.
    const bool debug = m_logger->takesDebugLines();
    nlohmann::json params;
    if (debug) {
        params = {{"path", path}, {"entryId", entryId}, {"offset", offset}, {"size", size}};
        m_logger->debug("Requested offset download.", params, __FILE__, kRangeFunction, __LINE__);
    }
    // Tests presence, not length: an empty string from read() still counts as a hit and is
    // delivered as data.
    if (auto data = m_fileDownloadCoordinator->read(path, entryId, offset, size)) {
        if (debug)
            m_logger->debug("Reading offset from full download.", params, __FILE__, kRangeFunction, __LINE__);
        // Runs on the caller's thread. The completion is still intact here because it is moved
        // from only further down, after this branch has returned.
        completion(std::move(*data), std::nullopt);
        return;
    }
    if (debug)
        m_logger->debug("Requesting chunked download.", params, __FILE__, kRangeFunction, __LINE__);
    // The lambda owns the completion and does not capture the gateway, so delivering a late result
    // does not touch this object.
    m_chunkedDownloadCoordinator->downloadChunk(path, entryId, offset, size, attributes,
                                                [completion = std::move(completion)](Expected<std::string> result) {
                                                    if (result)
                                                        completion(std::move(*result), std::nullopt);
                                                    else
                                                        completion(std::nullopt, result.error());
                                                });
}

std::optional<std::string> DownloadGateway::readFromFullDownload(const std::string& path, const std::string& entryId,
                                                                 std::int64_t offset, std::int64_t size)
{
    return m_fileDownloadCoordinator->readRunning(path, entryId, offset, size);
}

void DownloadGateway::download(const std::string& path, const std::optional<std::string>& groupId,
                               const std::string& entryId, const Attributes& attributes,
                               std::function<void(std::uint64_t)> progress, InfoCompletion completion)
{
    m_logger->debug("Requested full download.", {{"path", path}, {"entryId", entryId}}, __FILE__,
                    "download(path:groupId:entryId:attributes:progress:completion:)", __LINE__);
    // The returned task key is dropped: callers name a download by path and entry id.
    m_fileDownloadCoordinator->download(path, groupId, entryId, attributes, std::move(progress),
                                        [completion = std::move(completion)](Expected<DownloadInfoPtr> result) {
                                            if (result)
                                                completion(*result, std::nullopt);
                                            else
                                                completion(nullptr, result.error());
                                        });
}

void DownloadGateway::cancelDownload(const std::string& path, const std::optional<std::string>& entryId)
{
    // The text "nil" is for the log only; the coordinators get the empty optional itself.
    m_logger->debug("Cancelled download.", {{"path", path}, {"entryId", entryId.value_or("nil")}}, __FILE__,
                    "cancelDownload(path:entryId:)", __LINE__);
    // Both sides are told unconditionally, since the gateway does not track which of them is
    // serving the version.
    m_chunkedDownloadCoordinator->invalidate(path, entryId);
    m_fileDownloadCoordinator->cancel(path, entryId);
}

void DownloadGateway::forgetChunks(const std::string& path, const std::string& entryId)
{
    m_logger->debug("Forgot chunks.", {{"path", path}, {"entryId", entryId}}, __FILE__, "forgetChunks(path:entryId:)", __LINE__);
    m_chunkedDownloadCoordinator->invalidate(path, entryId);
}

bool DownloadGateway::isDownloadInProgress(const std::string& path, const std::optional<std::string>& entryId)
{
    // Range reads being served in chunks do not count as a download in progress.
    return m_fileDownloadCoordinator->isDownloadInProgress(path, entryId);
}

bool DownloadGateway::isDownloadInProgressInDirectory(const std::string& directory)
{
    return m_fileDownloadCoordinator->isDownloadInProgressInDirectory(directory);
}

void DownloadGateway::moveDownload(const std::string& from, const std::string& to)
{
    m_logger->debug("Moved download.", {{"src", from}, {"dest", to}}, __FILE__, "moveDownload(from:to:)", __LINE__);
    m_fileDownloadCoordinator->moveDownload(from, to);
}

}  // namespace download
