// Drives a chunked upload: chunk 1 alone (its answer opens the session), then up to four middle chunks
// at once, the last chunk when every other one is done; chunk files are deleted as soon as their chunk
// is done; progress is summed over the chunks; the outcome is reported to the status aggregate. Chunks
// are prepared in increasing number order and each one only when it may be sent, so a prepared chunk
// goes at once.
//
// A resumed session (stored before the engine stopped) skips its finished chunks and sends the first
// unfinished one alone; when the service no longer knows the session, the attempt starts over at chunk 1.
//
// Events of another attempt than the record's are dropped, and a failure aborts the chunk requests still
// in flight, so a retried attempt never mixes with the one before.
//
// A new file's removal stops its chunk requests but lets those the service has whole answer; the last
// chunk's late success is still reported, so that the entry it made is deleted.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "CQRS/Saga.h"
#include "Upload/FileAttributes.h"
#include "Upload/UploadTransferObjects.h"

namespace upload {

inline constexpr const char* kChunkedUploadPolicyErrorDomain = "upload.ChunkedUploadPolicyError";

// Queue: "com.orvane.chunkedUpload"; run() only there.
class ChunkedUploadPolicy final : public cqrs::Saga {
public:
    struct ChunkProgress {
        enum class Case { started, uploading, finished };
        Case base = Case::started;
        std::int64_t bytesSent = 0;
        std::int64_t bytesToSend = 0;
    };
    struct Metadata {
        std::int64_t numberOfChunks = 0;
        FileAttributes attributes;
        std::string versionPath;
        std::string cloudPath;
        std::optional<std::string> entryId;
        std::int64_t attempt = 1;
        std::map<std::int64_t, ChunkProgress> chunksProgress;
        std::optional<std::string> uploadId;  // the session's, once it exists
        std::int64_t nextChunkNumber() const { return chunksProgress.empty() ? 1 : chunksProgress.rbegin()->first + 1; }
    };

    explicit ChunkedUploadPolicy(std::int64_t concurrentChunkUploadsLimit = 4) : m_limit(concurrentChunkUploadsLimit) {}
    Expected<std::vector<cqrs::CommandPtr>> run(const cqrs::EventPtr& event) override;
    const std::map<std::string, Metadata>& uploadMetadata() const { return m_uploadMetadata; }

private:
    std::int64_t m_limit;
    std::map<std::string, Metadata> m_uploadMetadata;
    // The uploads of new files their removal stopped, until their last chunk answers; the oldest are
    // forgotten beyond kAbortedAtRemovalKept (their requests have long answered).
    std::map<std::string, Metadata> m_abortedAtRemoval;
    std::deque<std::string> m_abortedAtRemovalOrder;
    static constexpr std::size_t kAbortedAtRemovalKept = 256;
};

}  // namespace upload
