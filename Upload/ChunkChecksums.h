// The checksums of a large version file's chunks, worked out ahead while its upload waits to be ready
// (the file is checked again a while after its copy before anything is sent), so that preparing a chunk
// later only copies its bytes and chunk 1 goes out sooner.
//
// A checksum is handed out only for the same file, unchanged since it was read: the file's device, inode,
// size, modification and change times are taken before and after the reading and again by the one who
// asks. A version file removed and copied anew, or written in place, gets no precomputed checksum; the
// chunk's checksum is then computed while it is copied, as without this.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CQRS/EventObserver.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Upload/UploadHostInterfaces.h"
#include "Platform/Dispatch/Mutex.h"

namespace upload {

// Thread-safe.
class ChunkChecksums : public std::enable_shared_from_this<ChunkChecksums> {
public:
    // The checksums are computed on `queue` (several chunks at once when it is concurrent, and chunks of
    // one length in batches where the calculator has them); at most `maxFiles` files are remembered, the
    // oldest forgotten first, and at most the first `maxChunks` chunks of each are worked out (the later
    // ones are checksummed while they are copied, during the transfers of those before them).
    ChunkChecksums(std::shared_ptr<OVChecksumCalculator> calculator, DispatchQueuePtr queue, std::size_t maxFiles = 8,
                   std::size_t maxChunks = 32)
        : m_calculator(std::move(calculator)), m_queue(std::move(queue)), m_maxFiles(maxFiles), m_maxChunks(maxChunks) {}

    // Starts on the checksums of the chunks of the file at `path` cut at `chunkSize`, in chunk order; a
    // file asked for again starts over. Nothing happens when the calculator has no checksum stream.
    void computeAhead(const std::string& path, std::int64_t chunkSize);

    // The checksum of the `length` bytes at `offset` of the open file `descriptor`, when it was worked
    // out ahead for this file as it is now. Waits for a computation of it that is under way; one that
    // has not begun is called off (the caller computes it while copying, sooner than the queue would).
    // Each checksum is handed out once.
    std::optional<std::string> take(int descriptor, std::int64_t offset, std::int64_t length);

    // Forgets what was worked out for the file at `path`.
    void forget(const std::string& path);

    // The number of files remembered (tests).
    std::size_t fileCount() const;

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0;  // nanoseconds
        std::int64_t changed = 0;   // nanoseconds
        bool operator==(const Identity&) const = default;
    };

private:
    enum class State { queued, running, done, failed, calledOff };
    struct Chunk {
        std::int64_t length = 0;
        State state = State::queued;
        std::string checksum;
    };
    // One computation of one file; its chunks by offset.
    struct File {
        std::string path;
        std::optional<Identity> identity;  // once read
        std::map<std::int64_t, Chunk> chunks;
    };

    // The checksums of the chunks at `offsets` (of one length), together where the calculator can.
    void compute(const std::shared_ptr<File>& file, const std::vector<std::int64_t>& offsets);

    std::shared_ptr<OVChecksumCalculator> m_calculator;
    DispatchQueuePtr m_queue;
    std::size_t m_maxFiles;
    std::size_t m_maxChunks;
    mutable Mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<std::shared_ptr<File>> m_files GUARDED_BY(m_mutex);  // oldest first; m_mutex also guards the files' fields
};

// Starts the work ahead for every prepared upload that will go in chunks: larger than the chunking
// threshold and cut into more than one chunk, both read from the cloud configuration as the upload's
// method and its chunking worker read them.
class ChunkChecksumsStarter final : public cqrs::EventObserver {
public:
    ChunkChecksumsStarter(std::shared_ptr<ChunkChecksums> checksums, std::shared_ptr<OVCloudConfigurationProvider> provider)
        : m_checksums(std::move(checksums)), m_provider(std::move(provider)) {}
    Status handle(const cqrs::EventPtr& event) override;

private:
    std::shared_ptr<ChunkChecksums> m_checksums;
    std::shared_ptr<OVCloudConfigurationProvider> m_provider;
};

}  // namespace upload
