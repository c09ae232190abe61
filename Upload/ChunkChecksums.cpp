// Chunk checksums worked out ahead.
#include "Upload/ChunkChecksums.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Upload/UploadEvents.h"
#include "Upload/UploadPolicies.h"

namespace upload {
namespace {

// Bytes read (and fed to the checksum) per step: small enough to stay in the processor's cache between
// the read and the digest.
constexpr std::size_t kReadBlock = 256 << 10;

std::optional<ChunkChecksums::Identity> identityOf(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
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

}  // namespace

void ChunkChecksums::computeAhead(const std::string& path, std::int64_t chunkSize)
{
    if (chunkSize <= 0 || !m_calculator->checksumStream())
        return;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return;
    auto identity = identityOf(status);
    if (!identity || identity->size <= 0)
        return;
    auto file = std::make_shared<File>();
    file->path = path, file->identity = identity;
    for (std::int64_t offset = 0; offset < identity->size && file->chunks.size() < m_maxChunks; offset += chunkSize)
        file->chunks[offset] = Chunk{std::min(chunkSize, identity->size - offset), State::queued, {}};
    std::vector<std::int64_t> offsets;
    for (const auto& [offset, chunk] : file->chunks)
        offsets.push_back(offset);
    {
        MutexLock lock(m_mutex);
        std::erase_if(m_files, [&](const auto& known) { return known->path == path; });
        m_files.push_back(file);
        while (m_files.size() > std::max<std::size_t>(m_maxFiles, 1))
            m_files.erase(m_files.begin());
    }
    for (auto offset : offsets)
        m_queue->async([weakSelf = weak_from_this(), file, offset] {
            if (auto self = weakSelf.lock())
                self->compute(file, offset);
        });
}

void ChunkChecksums::compute(const std::shared_ptr<File>& file, std::int64_t offset)
{
    std::int64_t length = 0;
    {
        MutexLock lock(m_mutex);
        auto& chunk = file->chunks.at(offset);
        // Forgotten, replaced by a later computation or called off: nobody would take it.
        if (chunk.state != State::queued || std::find(m_files.begin(), m_files.end(), file) == m_files.end())
            return;
        chunk.state = State::running;
        length = chunk.length;
    }
    std::optional<std::string> checksum;
    int descriptor = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        // Only for the file as it was when the work was asked for, and unchanged while it was read.
        if (identityOf(descriptor) == file->identity) {
            checksum = checksumOfRange(*m_calculator, descriptor, offset, length);
            if (identityOf(descriptor) != file->identity)
                checksum.reset();
        }
        ::close(descriptor);
    }
    {
        MutexLock lock(m_mutex);
        auto& chunk = file->chunks.at(offset);
        chunk.state = checksum ? State::done : State::failed;
        chunk.checksum = checksum.value_or(std::string());
    }
    m_changed.notify_all();
}

std::optional<std::string> ChunkChecksums::take(int descriptor, std::int64_t offset, std::int64_t length)
{
    auto identity = identityOf(descriptor);
    if (!identity)
        return std::nullopt;
    MutexLock lock(m_mutex);
    auto found = std::find_if(m_files.begin(), m_files.end(), [&](const auto& file) { return file->identity == identity; });
    if (found == m_files.end())
        return std::nullopt;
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
    chunk->second.state = State::calledOff;
    bool allHandedOut = std::all_of(file->chunks.begin(), file->chunks.end(),
                                    [](const auto& entry) { return entry.second.state == State::calledOff; });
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
    if (size > threshold && numberOfChunks(size, chunkSize) > 1)
        m_checksums->computeAhead(prepared->versionPath, chunkSize);
    return {};
}

}  // namespace upload
