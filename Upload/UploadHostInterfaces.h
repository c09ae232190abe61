// The interfaces the host (the file-system daemon) implements for the upload engine: file operations,
// the uploader, the data provider and other receivers of notifications, validations, configuration,
// logging and the repositories of the lists the user sees. The engine does no I/O of its own; every
// object here is owned by the host and must outlive the gateway.
//
// Unless stated otherwise, methods are called from several engine queues at the same time and must be
// thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CQRS/AnyRepository.h"
#include "Platform/Error.h"
#include "Upload/FileAttributes.h"
#include "Upload/UploadRecords.h"
#include "Upload/UploadStatus.h"
#include "Upload/UploadTransferObjects.h"

namespace upload {

// The engine's only access to the local file system.
class OVUploadFileManagerProtocol {
public:
    virtual ~OVUploadFileManagerProtocol() = default;
    // True when any item exists at the path.
    virtual bool fileExists(const std::string& path) = 0;
    // Creates the folder and missing parents; an existing folder is success.
    virtual Status createDirectory(const std::string& path) = 0;
    // Removes a file, or a folder with everything in it.
    virtual Status removeItem(const std::string& path) = 0;
    virtual Expected<FileItemAttributes> attributesOfItem(const std::string& path) = 0;
    // Copies the item; the engine removes anything at the destination first.
    virtual Status copyItem(const std::string& source, const std::string& destination) = 0;
    // Sets at least the modification date.
    virtual Status setAttributes(const FileItemAttributes& attributes, const std::string& path) = 0;
};

// A checksum fed piece by piece, in the order of the bytes; used on one thread.
class OVChecksumStream {
public:
    virtual ~OVChecksumStream() = default;
    virtual void update(const void* bytes, std::size_t size) = 0;
    // The checksum of everything fed; none when it could not be computed. Called once.
    virtual std::optional<std::string> finish() = 0;
};

// The checksums of several byte streams of one length, fed side by side and computed together.
class OVChecksumBatch {
public:
    virtual ~OVChecksumBatch() = default;
    // Feeds `size` bytes to every stream: pieces[i] to stream i.
    virtual void update(const void* const* pieces, std::size_t size) = 0;
    // The checksum of every stream, in order; none for one that could not be computed. Called once.
    virtual std::vector<std::optional<std::string>> finish() = 0;
};

// The checksum of a chunk file, exactly as the service sends it back in "X-Orvane-Chunk-Sha512-Checksum";
// none becomes empty text.
class OVChecksumCalculator {
public:
    virtual ~OVChecksumCalculator() = default;
    virtual std::optional<std::string> checksumForFile(const std::string& path) = 0;
    // The same checksum computed while the chunk is copied, so that its bytes are read once; null when the
    // calculator has none (the chunk file is then read again with checksumForFile).
    virtual std::unique_ptr<OVChecksumStream> checksumStream() { return nullptr; }
    // How many streams of one length a batch computes together in less time than one after another; 0
    // or 1 when the calculator has no such batch.
    virtual std::size_t checksumBatchWidth() { return 0; }
    // A batch of `count` streams (2 to the width); null when there is none.
    virtual std::unique_ptr<OVChecksumBatch> checksumBatch(std::size_t count)
    {
        (void)count;
        return nullptr;
    }
};

class OVFileHeaderValidation {
public:
    virtual ~OVFileHeaderValidation() = default;
    // Whether the contents of the file at the cloud path may be uploaded.
    virtual bool validateHeader(const std::string& cloudPath) = 0;
};

class OVFilenameValidation {
public:
    virtual ~OVFilenameValidation() = default;
    virtual bool validateFilename(const std::string& cloudPath) = 0;
};

// The drive's cloud configuration, read afresh at every use; an empty object means none.
class OVCloudConfigurationProvider {
public:
    virtual ~OVCloudConfigurationProvider() = default;
    virtual nlohmann::json cloudConfiguration() = 0;
};

// Called on "com.orvane.uploadDataProvider" only, and on the gateway's constructing thread.
class OVUploadDataProvider {
public:
    virtual ~OVUploadDataProvider() = default;
    virtual void fileUploadCreated(const FileDTO& file) = 0;
    virtual void fileUploadStarted(const FileDTO& file) = 0;
    virtual void fileUploadDone(const FileDTO& file) = 0;
    virtual void fileUploadFailed(const FileDTO& file) = 0;
    virtual void pathMoved(const std::string& source, const std::string& destination) = 0;
    virtual void directoryMoved(const std::string& source, const std::string& destination) = 0;
    virtual void pathRemoved(const std::string& path) = 0;
    virtual void directoryRemoved(const std::string& path) = 0;
    // Whether the host is moving the path (or a folder above it) in the cloud and has not told the engine
    // the move's outcome yet: an upload of the path answered meanwhile may have been carried out by the
    // service after the move, under the name the file has left. The default knows of none.
    virtual bool isCloudMoveUnderWay(const std::string& path)
    {
        (void)path;
        return false;
    }
    // The engine has been told of a move of `source` (a file's or a folder's), so that the host no longer
    // counts it as under way.
    virtual void cloudMoveReached(const std::string& source) { (void)source; }
};

// Called once while the gateway is built.
class OVLegacyUploadDataProvider {
public:
    virtual ~OVLegacyUploadDataProvider() = default;
    virtual std::vector<FileDTO> fetchLegacyUploadData() = 0;
};

// Called on "com.orvane.uploadFinishedObserverQueue" only; after handleSuccess returns the engine removes
// the uploaded copy.
class ZDUploadFinishedHandler {
public:
    virtual ~ZDUploadFinishedHandler() = default;
    virtual void handleRemovedFile(const std::string& cloudPath) = 0;
    virtual void handleMovedFile(const std::string& sourceCloudPath, const std::string& destinationCloudPath) = 0;
    virtual void handleSuccess(const std::string& cloudPath, const std::string& versionPath,
                               const std::optional<std::string>& groupId, const std::string& entryId,
                               const std::optional<std::string>& conflictPath, std::int64_t fileSize,
                               Date fileModificationDate) = 0;
};

// The host's logs; params is null except for the event store's error handler. Never passed a secret.
class OVUploadLogger {
public:
    virtual ~OVUploadLogger() = default;
    virtual void debug(const std::string& message, const nlohmann::json& params) = 0;
    virtual void info(const std::string& message, const nlohmann::json& params) = 0;
    virtual void warning(const std::string& message, const nlohmann::json& params) = 0;
    virtual void error(const std::string& message, const nlohmann::json& params) = 0;
};

// Read on "com.orvane.uploadScheduling" only.
class OVUploadConnectionStateMonitor {
public:
    virtual ~OVUploadConnectionStateMonitor() = default;
    virtual bool isConnectedToVortiq() = 0;
};

// The host's sink for the three upload lists.
class OVUploadsProgressReporterEngine {
public:
    using PayloadConsumer = std::function<nlohmann::json()>;
    virtual ~OVUploadsProgressReporterEngine() = default;
    // Called once while the gateway is built; the block answers the changes since its previous call.
    virtual void setPayloadConsumer(PayloadConsumer consumer) = 0;
    // After every change of a list, from the thread that made it.
    virtual void reportProgress() = 0;
    virtual void reportInitialProgress(const nlohmann::json& progress) = 0;
};

// The host's four repositories; each property answers a repository over the same stored records.
class RepositoryGroup {
public:
    virtual ~RepositoryGroup() = default;
    // Its findAll() answers the uploads in the order they were first saved (a later save of one keeps its
    // place), also after a restart: a restart sends the versions of one path in that order.
    virtual std::shared_ptr<cqrs::AnyRepository<PreparedUpload>> preparedUploads() = 0;
    virtual std::shared_ptr<cqrs::AnyRepository<SkippedFile>> skippedFiles() = 0;
    virtual std::shared_ptr<cqrs::AnyRepository<RecentUpload>> recentlyUploaded() = 0;
    virtual std::shared_ptr<cqrs::AnyRepository<UploadingFile>> uploadingFiles() = 0;
};

// A request in flight; cancelling it ends it through the failure callback with code -999.
class UploadTask {
public:
    virtual ~UploadTask() = default;
    virtual void cancel() = 0;
    // The cancel of a new file's removal, which deletes what the request made: a request the service
    // already has whole is let answer, for as long as its own time-out, so that its success (the entry it
    // made) is still reported; otherwise as cancel(). The default cancels.
    virtual void cancelAwaitingAnswer() { cancel(); }
};
using UploadTaskPtr = std::shared_ptr<UploadTask>;

// The host's sender of upload requests. A call only starts the request; exactly one of success and
// failure follows, once, on any thread (also after a cancel).
class Uploader {
public:
    using Progress = std::function<void(const RequestProgress&)>;
    using Success = std::function<void(const nlohmann::json& responseJSON, const std::optional<HttpResponse>& response)>;
    using Failure = std::function<void(const Error& error, const std::optional<HttpResponse>& response)>;

    virtual ~Uploader() = default;
    // One chunk: entryId and modificationDate with the last chunk only, fileSize with chunk 1 only.
    virtual UploadTaskPtr upload(const ChunkDTO& chunk, const std::optional<std::string>& entryId,
                                 const std::string& cloudPath, const std::optional<std::string>& modificationDate,
                                 std::optional<std::int64_t> fileSize, Progress progress, Success success,
                                 Failure failure) = 0;
    // A whole file in one request.
    virtual UploadTaskPtr upload(const FileDTO& file, const std::string& modificationDate, Progress progress,
                                 Success success, Failure failure) = 0;
    // Removes the item an upload of this engine made at the cloud path, when the cloud's item there is
    // still that entry (never another item that took the name since). Only starts the removal; nothing
    // is reported back. An uploader without it leaves the item.
    virtual void removeUploadedItem(const std::string& cloudPath, const std::string& entryId)
    {
        (void)cloudPath;
        (void)entryId;
    }
};

// Shows an upload outcome to the user; called on the main queue only.
class UploadStatusPresenter {
public:
    virtual ~UploadStatusPresenter() = default;
    virtual void present(const UploadStatus& status) = 0;
};

}  // namespace upload
