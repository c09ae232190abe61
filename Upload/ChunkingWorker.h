// Cuts the version file of one chunked upload into chunk files beside it ("<version path>_<number>"),
// one at a time, each read at its own offset, reports each chunk's checksum from the host, deletes chunk files when
// asked and closes the version file at the end.
//
// A chunk is copied without passing through this process where the file system can: as a shared copy of
// the version file's blocks (a reflink), else copied inside the kernel (copy_file_range), else read and
// written. Its checksum is computed from the same bytes while they are copied, so a chunk is read once
// (when the host's calculator offers a checksum stream; else the chunk file is read again for it).
// A removed chunk file of a running upload is renamed to a spare ("<chunk path>.spare") and the next
// chunk is written over it, cut to its length, so that its cached pages serve again; the spares go when
// the upload finishes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "CQRS/Worker.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Upload/ChunkChecksums.h"
#include "Upload/UploadHostInterfaces.h"

namespace upload {

inline constexpr const char* kChunkingErrorDomain = "upload.ChunkingWorker";

// At the start of an upload's first attempt it looks up the session stored with the prepared upload: when
// one fits the version file, the upload resumes it (with the chunk size it was cut with). A retried
// attempt starts a session of its own.
//
// Commands of one upload arrive one at a time, in order, from the chunked-upload policy's queue. With a
// preparation queue, chunks are copied there, several at once, and the command returns at once: the
// policy's queue goes on (and the chunks already prepared are sent) while a chunk is copied; the first
// chunk of an attempt is copied alone, the ones asked for meanwhile after it. A chunk
// removed while it is still being copied is deleted once its copy ends and never reported; a copy that
// ends after the upload finished is not reported either. Without a queue, chunks are copied on the
// caller's thread. A chunk whose checksum was worked out ahead for the version file as it is (see
// ChunkChecksums) is only copied; the checksum is computed from the chunk file should the version file
// change during the copy.
class ChunkingWorker final : public cqrs::Worker {
public:
    // The stored session of the upload with this entity id, if any; called on the worker's thread.
    using SessionLookup = std::function<std::optional<ChunkedUploadSession>(const std::string& id)>;
    // How a chunk's bytes were copied.
    enum class CopyMethod { none, reflink, kernelCopy, readAndWrite };

    ChunkingWorker(std::int64_t chunkSize, std::shared_ptr<OVChecksumCalculator> checksumCalculator,
                   std::shared_ptr<OVUploadFileManagerProtocol> fileManager, SessionLookup sessionLookup = nullptr,
                   DispatchQueuePtr preparationQueue = nullptr, std::shared_ptr<ChunkChecksums> checksumsAhead = nullptr)
        : m_chunkSize(chunkSize), m_checksumCalculator(std::move(checksumCalculator)), m_fileManager(std::move(fileManager)),
          m_sessionLookup(std::move(sessionLookup)), m_preparationQueue(std::move(preparationQueue)),
          m_checksumsAhead(std::move(checksumsAhead)) {}
    ~ChunkingWorker() override = default;
    ChunkingWorker(const ChunkingWorker&) = delete;
    ChunkingWorker& operator=(const ChunkingWorker&) = delete;

    void handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion) override;

    // Appended to a removed chunk file's path while it is kept as a spare.
    static constexpr const char* kSpareSuffix = ".spare";

    static std::string chunkPath(const std::string& versionPath, std::int64_t number)
    {
        return versionPath + "_" + std::to_string(number);
    }

    // How the last chunk prepared was copied, and whether its checksum had been worked out ahead (tests).
    CopyMethod lastCopyMethod() const;
    bool lastChecksumWasAhead() const;

    struct VersionFile;

private:
    std::int64_t m_chunkSize;
    std::shared_ptr<OVChecksumCalculator> m_checksumCalculator;
    std::shared_ptr<OVUploadFileManagerProtocol> m_fileManager;
    SessionLookup m_sessionLookup;
    DispatchQueuePtr m_preparationQueue;
    std::shared_ptr<ChunkChecksums> m_checksumsAhead;
    std::string m_versionPath;  // of the current attempt
    // The open version file of the current attempt, shared with the copies under way; none before the
    // start and after the finish.
    std::shared_ptr<VersionFile> m_file;
};

}  // namespace upload
