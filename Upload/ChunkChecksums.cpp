// Chunk checksums worked out ahead.
#include "Upload/ChunkChecksums.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Platform/FileSystem/PositionalIO.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadPolicies.h"

namespace upload {
namespace {

// Bytes read (and fed to the checksum) per step: small enough to stay in the processor's cache between
// the read and the digest.
constexpr std::size_t kReadBlock = 256 << 10;

// Gives none for anything but a regular file: a folder or a pipe has no stable content to tie a
// checksum to.
std::optional<ChunkChecksums::Identity> identityOf(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds are folded into one number, so 5 s and 7 ns become 5000000007 and
    // two writes within the same second can still differ. The change time is kept beside the
    // modification time because a program can set the latter back, but not the former.
    auto nanoseconds = [](const timespec& time) { return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; };
    return ChunkChecksums::Identity{status.st_dev, status.st_ino, static_cast<std::int64_t>(status.st_size),
                                    nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

std::optional<ChunkChecksums::Identity> identityOf(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

// The checksum of `length` bytes at `offset`, read in steps; none when the file ends early or a read fails.
std::optional<std::string> checksumOfRange(OVChecksumCalculator& calculator, int descriptor, std::int64_t offset, std::int64_t length)
{
    auto stream = calculator.checksumStream();
    if (!stream)
        return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(length, kReadBlock)));
    // `done` advances by what pread returned, so a short read is digested as it is and the next
    // step continues behind it. An interrupted call is repeated; a count of 0 means that the file
    // ended before `length` bytes.
    for (std::int64_t done = 0; done < length;) {
        auto size = static_cast<std::size_t>(std::min<std::int64_t>(length - done, kReadBlock));
        ssize_t count = ::pread(descriptor, buffer.data(), size, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        stream->update(buffer.data(), static_cast<std::size_t>(count));
        done += count;
    }
    return stream->finish();
}

// The checksums of the `length` bytes at each of `offsets`, computed together in `batch`; none when the
// file ends early or a read fails.
std::optional<std::vector<std::optional<std::string>>> checksumsOfRanges(OVChecksumBatch& batch, int descriptor,
                                                                           const std::vector<std::int64_t>& offsets,
                                                                           std::int64_t length)
{
    // Each range's piece small enough for all of them to stay in the processor's cache.
    const auto block = static_cast<std::size_t>(std::min<std::int64_t>(length, kReadBlock / offsets.size()));
    std::vector<std::vector<char>> buffers(offsets.size(), std::vector<char>(block));
    // The pointers are taken once and reused in each step, so the buffers must not be resized
    // after this.
    std::vector<const void*> pieces;
    for (const auto& buffer : buffers)
        pieces.push_back(buffer.data());
    for (std::int64_t done = 0; done < length;) {
        auto size = static_cast<std::size_t>(std::min<std::int64_t>(length - done, static_cast<std::int64_t>(block)));
        // The batch takes one size for all pieces, so each range has to deliver its full piece
        // before the update. With four ranges of at least 64 KiB, a step reads 64 KiB from each,
        // 256 KiB in all.
        for (std::size_t index = 0; index < offsets.size(); ++index)
            if (readAllAt(descriptor, buffers[index].data(), size, static_cast<off_t>(offsets[index] + done)) !=
                static_cast<ssize_t>(size))
                return std::nullopt;
        batch.update(pieces.data(), size);
        done += static_cast<std::int64_t>(size);
    }
    return batch.finish();
}

}  // namespace

void ChunkChecksums::computeAhead(const std::string& path, std::int64_t chunkSize)
{
    if (chunkSize <= 0 || !m_calculator->checksumStream())
        return;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return;
    // Taken here and not in the queued work, so that a file replaced while the work waits no
    // longer matches when compute() opens it.
    auto identity = identityOf(status);
    if (!identity || identity->size <= 0)
        return;
    auto file = std::make_shared<File>();
    file->path = path, file->identity = identity;
    // Only the last chunk can be shorter: 10 MiB cut at 4 MiB gives offsets 0, 4 and 8 MiB with
    // lengths 4, 4 and 2 MiB.
    for (std::int64_t offset = 0; offset < identity->size && file->chunks.size() < m_maxChunks; offset += chunkSize)
        file->chunks[offset] = Chunk{std::min(chunkSize, identity->size - offset), State::queued, {}};
    // Chunks of one length go together, as many as the calculator checksums at once.
    const std::size_t width = std::max<std::size_t>(m_calculator->checksumBatchWidth(), 1);
    std::vector<std::vector<std::int64_t>> groups;
    for (const auto& [offset, chunk] : file->chunks) {
        // A new group starts when the current one is full or the length differs. In the 10 MiB
        // example with a width of 4, the groups are {0, 4 MiB} and {8 MiB}.
        if (groups.empty() || groups.back().size() >= width || file->chunks.at(groups.back().front()).length != chunk.length)
            groups.emplace_back();
        groups.back().push_back(offset);
    }
    {
        MutexLock lock(m_mutex);
        // An earlier computation for the path leaves the list here; its groups still waiting find
        // it gone in compute() and stop.
        std::erase_if(m_files, [&](const auto& known) { return known->path == path; });
        m_files.push_back(file);
        // The lower bound of 1 keeps the file just added, even with a maximum of 0.
        while (m_files.size() > std::max<std::size_t>(m_maxFiles, 1))
            m_files.erase(m_files.begin());
    }
    // One task for each group. The weak pointer keeps waiting work from prolonging this object's
    // life; `file` is shared, so it outlasts its removal from the list.
    for (auto& group : groups)
        m_queue->async([weakSelf = weak_from_this(), file, offsets = std::move(group)] {
            if (auto self = weakSelf.lock())
                self->compute(file, offsets);
        });
}

void ChunkChecksums::compute(const std::shared_ptr<File>& file, const std::vector<std::int64_t>& group)
{
    std::vector<std::int64_t> offsets;  // of the group's chunks still wanted, all of one length
    std::int64_t length = 0;
    {
        MutexLock lock(m_mutex);
        // Forgotten or replaced by a later computation: nobody would take them.
        if (std::find(m_files.begin(), m_files.end(), file) == m_files.end())
            return;
        for (auto offset : group) {
            auto& chunk = file->chunks.at(offset);
            if (chunk.state != State::queued)  // called off
                continue;
            // Marked under the lock, so that take() from now on waits for this chunk and no longer
            // calls it off.
            chunk.state = State::running;
            length = chunk.length;
            offsets.push_back(offset);
        }
    }
    if (offsets.empty())
        return;
    // All start as none: a failed open, a changed file or a failed read leaves them so, and the
    // last step then marks the chunks failed, which ends the wait in take().
    std::vector<std::optional<std::string>> checksums(offsets.size());
    int descriptor = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        // Only for the file as it was when the work was asked for, and unchanged while it was read.
        if (identityOf(descriptor) == file->identity) {
            auto batch = offsets.size() > 1 ? m_calculator->checksumBatch(offsets.size()) : nullptr;
            if (batch) {
                // A batch succeeds or fails as a whole: one unreadable range leaves its whole
                // group without checksums.
                if (auto computed = checksumsOfRanges(*batch, descriptor, offsets, length); computed && computed->size() == offsets.size())
                    checksums = std::move(*computed);
            } else {
                for (std::size_t index = 0; index < offsets.size(); ++index)
                    checksums[index] = checksumOfRange(*m_calculator, descriptor, offsets[index], length);
            }
            if (identityOf(descriptor) != file->identity)
                std::fill(checksums.begin(), checksums.end(), std::nullopt);
        }
        ::close(descriptor);
    }
    {
        MutexLock lock(m_mutex);
        for (std::size_t index = 0; index < offsets.size(); ++index) {
            auto& chunk = file->chunks.at(offsets[index]);
            chunk.state = checksums[index] ? State::done : State::failed;
            chunk.checksum = checksums[index].value_or(std::string());
        }
    }
    // Wakes all waiters, since callers waiting for different chunks share this one condition.
    m_changed.notify_all();
}

std::optional<std::string> ChunkChecksums::take(int descriptor, std::int64_t offset, std::int64_t length)
{
    auto identity = identityOf(descriptor);
    if (!identity)
        return std::nullopt;
    MutexLock lock(m_mutex);
    // Looked up by identity, as the caller has only a descriptor; a file changed since
    // computeAhead() matches nothing.
    auto found = std::find_if(m_files.begin(), m_files.end(), [&](const auto& file) { return file->identity == identity; });
    if (found == m_files.end())
        return std::nullopt;
    // The wait below releases the mutex, and the list may change meanwhile. This copy keeps the
    // file and the `chunk` iterator valid, whereas `found` may not be used after the wait.
    auto file = *found;
    auto chunk = file->chunks.find(offset);
    if (chunk == file->chunks.end() || chunk->second.length != length)
        return std::nullopt;
    if (chunk->second.state == State::queued) {
        chunk->second.state = State::calledOff;
        return std::nullopt;
    }
    m_changed.wait(lock, [&]() REQUIRES(m_mutex) { return chunk->second.state != State::running; });
    std::optional<std::string> checksum;
    if (chunk->second.state == State::done)
        checksum = chunk->second.checksum;
    // Also marks a chunk as handed out, whether its checksum was computed or failed, so a second
    // request for it gets none.
    chunk->second.state = State::calledOff;
    bool allHandedOut = std::all_of(file->chunks.begin(), file->chunks.end(),
                                    [](const auto& entry) { return entry.second.state == State::calledOff; });
    // Erased by value, which does nothing if the file was forgotten during the wait.
    if (allHandedOut)
        std::erase(m_files, file);
    return checksum;
}

void ChunkChecksums::forget(const std::string& path)
{
    MutexLock lock(m_mutex);
    std::erase_if(m_files, [&](const auto& file) { return file->path == path; });
}

std::size_t ChunkChecksums::fileCount() const
{
    MutexLock lock(m_mutex);
    return m_files.size();
}

Status ChunkChecksumsStarter::handle(const cqrs::EventPtr& event)
{
    auto prepared = event->as<UploadPreparedEvent>();
    if (!prepared)
        return {};
    auto configuration = m_provider->cloudConfiguration();
    auto threshold = configurationInteger(configuration, "RecommendedChunkUploadFileSize", kDefaultChunkingThreshold);
    auto chunkSize = configurationInteger(configuration, "RecommendedChunkSize", kDefaultChunkSize);
    if (chunkSize <= 0)
        chunkSize = kDefaultChunkSize;
    auto size = prepared->attributes.fileSize;
    // Both tests are needed: with a threshold of 8 MiB and chunks of 10 MiB, a 9 MiB file is over
    // the threshold but makes a single chunk.
    if (size > threshold && numberOfChunks(size, chunkSize) > 1)
        m_checksums->computeAhead(prepared->versionPath, chunkSize);
    return {};
}

}  // namespace upload
