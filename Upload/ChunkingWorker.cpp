// Chunk files of a chunked upload.
#include "Upload/ChunkingWorker.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "Upload/UploadCommands.h"
#include "Upload/UploadPolicies.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/FileSystem/PositionalIO.h"

namespace upload {
namespace {

// Bytes copied per step.
constexpr std::size_t kCopyBlock = 4 << 20;
// Bytes read back for the checksum per step: small enough to stay in the processor's cache between the
// read and the digest.
constexpr std::size_t kChecksumBlock = 256 << 10;
// Chunk files of finished chunks kept (renamed) to be written over by the next chunks: writing into a
// file's cached pages costs far less than a new file's pages (allocated, cleared, charged and freed again
// at the removal). One per chunk request in flight.
constexpr std::size_t kSpareChunkFiles = 4;

Error fileError(const std::string& what, int code)
{
    return Error::make(kChunkingErrorDomain, code, what + ": " + std::strerror(code));
}

// Errors that say the file systems cannot do this kind of copy (rather than that the copy failed).
bool unsupported(int code)
{
    return code == EOPNOTSUPP || code == ENOTTY || code == EXDEV || code == EINVAL || code == ENOSYS || code == EPERM ||
           code == EBADF || code == ETXTBSY;
}

// The version file's bytes that a chunk file now holds are not read again while the upload runs: their
// cached pages go (those already on the disk), and the next chunk file's pages take their place rather
// than pages new to the system, which cost the kernel far more to hand out.
void dropCopied(int source, off_t offset, off_t length)
{
    (void)::posix_fadvise(source, offset, length, POSIX_FADV_DONTNEED);
}

bool writeAll(int descriptor, const char* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written, size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies `length` bytes of `source` from `offset` into the file `destination` (a new empty file when
// `fresh`, else a spare written over from its start), feeding them to `checksum` (when there is one) in
// order. The copy is a reflink where the file systems share blocks, else made by the kernel, else read and
// written here; the checksum reads the source's bytes, which the copy has just brought into the page cache.
// Answers the method used, or the error number.
Expected<ChunkingWorker::CopyMethod> copyRange(int source, off_t offset, std::int64_t length, int destination,
                                               bool fresh, OVChecksumStream* checksum)
{
    using Method = ChunkingWorker::CopyMethod;
    auto failed = [](const char* what) { return makeUnexpected(fileError(what, errno ? errno : EIO)); };
    std::vector<char> buffer;
    auto feed = [&](off_t from, std::size_t size) -> bool {
        if (!checksum)
            return true;
        buffer.resize(std::min(size, kChecksumBlock));
        for (std::size_t done = 0; done < size;) {
            auto step = std::min(size - done, kChecksumBlock);
            ssize_t read = readAllAt(source, buffer.data(), step, from + static_cast<off_t>(done));
            if (read != static_cast<ssize_t>(step))
                return false;
            checksum->update(buffer.data(), step);
            done += step;
        }
        return true;
    };

    file_clone_range clone{};
    clone.src_fd = source, clone.src_offset = static_cast<__u64>(offset), clone.src_length = static_cast<__u64>(length);
    if (length > 0 && ::ioctl(destination, FICLONERANGE, &clone) == 0) {
        for (std::int64_t done = 0; done < length;) {
            auto size = static_cast<std::size_t>(std::min<std::int64_t>(length - done, kCopyBlock));
            if (!feed(offset + static_cast<off_t>(done), size))
                return failed("cannot read the version file");
            done += static_cast<std::int64_t>(size);
        }
        return Method::reflink;
    }

    // A new file's blocks are reserved at once, beyond its end (its size grows as the bytes come):
    // writing into reserved blocks costs the kernel less than reserving them page by page. A chunk file
    // that fails is removed, with what it reserved.
    if (fresh && length > 0)
        (void)::fallocate(destination, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length));
    Method method = Method::kernelCopy;
    for (std::int64_t done = 0; done < length;) {
        auto size = static_cast<std::size_t>(std::min<std::int64_t>(length - done, kCopyBlock));
        const off_t from = offset + static_cast<off_t>(done);
        if (method == Method::kernelCopy) {
            loff_t in = from;
            ssize_t copied = ::copy_file_range(source, &in, destination, nullptr, size, 0);
            if (copied < 0 && errno == EINTR)
                continue;
            if (copied > 0) {
                if (!feed(from, static_cast<std::size_t>(copied)))
                    return failed("cannot read the version file");
                dropCopied(source, from, copied);
                done += copied;
                continue;
            }
            if (copied == 0)
                return makeUnexpected(fileError("the version file ended early", EIO));
            if (!unsupported(errno) || done > 0)
                return failed("cannot copy into the chunk file");
            method = Method::readAndWrite;
        }
        buffer.resize(size);
        ssize_t read = readAllAt(source, buffer.data(), size, from);
        if (read != static_cast<ssize_t>(size))
            return failed("cannot read the version file");
        if (checksum)
            checksum->update(buffer.data(), size);
        if (!writeAll(destination, buffer.data(), size))
            return failed("cannot write the chunk file");
        dropCopied(source, from, static_cast<off_t>(size));
        done += static_cast<std::int64_t>(size);
    }
    return method;
}

}  // namespace

// Closed when the worker and every copy under way let go of it. Its mutex guards the sets and the method.
struct ChunkingWorker::VersionFile {
    explicit VersionFile(int descriptor) : descriptor(descriptor) {}
    ~VersionFile()
    {
        ::close(descriptor);
        MutexLock lock(mutex);
        for (const auto& spare : spares)
            (void)::unlink(spare.c_str());
    }
    VersionFile(const VersionFile&) = delete;
    VersionFile& operator=(const VersionFile&) = delete;

    const int descriptor;
    Mutex mutex;
    std::set<std::int64_t> copying GUARDED_BY(mutex);         // chunk numbers whose copy is under way
    std::set<std::int64_t> removeWhenCopied GUARDED_BY(mutex);  // removed while copied: deleted, not reported
    bool finished GUARDED_BY(mutex) = false;                  // the upload finished: later copies are not reported
    // The attempt's first chunk goes out alone; the copies asked for while it is copied wait for it, so
    // that it does not share the disk and memory with them.
    bool leadAsked GUARDED_BY(mutex) = false;
    bool leadCopied GUARDED_BY(mutex) = false;
    std::vector<std::function<void()>> afterLead GUARDED_BY(mutex);
    // Removed chunk files under names of their own, written over by the chunks that follow; deleted
    // with this.
    std::vector<std::string> spares GUARDED_BY(mutex);
    CopyMethod lastCopyMethod GUARDED_BY(mutex) = CopyMethod::none;
    bool lastChecksumWasAhead GUARDED_BY(mutex) = false;
};

namespace {

// Opens the chunk file at `path` for its bytes: a spare of the upload renamed to it (`reused`: its old
// bytes are written over and cut after the copy), else a new empty file, replacing one of that name.
int openChunkFile(ChunkingWorker::VersionFile& file, const std::string& path, bool& reused)
{
    std::optional<std::string> spare;
    {
        MutexLock lock(file.mutex);
        if (!file.spares.empty()) {
            spare = std::move(file.spares.back());
            file.spares.pop_back();
        }
    }
    reused = false;
    if (spare) {
        if (::rename(spare->c_str(), path.c_str()) == 0) {
            int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (descriptor >= 0) {
                reused = true;
                return descriptor;
            }
        } else {
            (void)::unlink(spare->c_str());
        }
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

}  // namespace

ChunkingWorker::CopyMethod ChunkingWorker::lastCopyMethod() const
{
    if (!m_file)
        return CopyMethod::none;
    MutexLock lock(m_file->mutex);
    return m_file->lastCopyMethod;
}

bool ChunkingWorker::lastChecksumWasAhead() const
{
    if (!m_file)
        return false;
    MutexLock lock(m_file->mutex);
    return m_file->lastChecksumWasAhead;
}

void ChunkingWorker::handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion)
{
    if (auto start = command->as<StartChunkedUploadCommand>()) {
        auto reportFailure = [&](Error error) {
            ReportChunksMetadataPreparationFailureCommand c;
            c.id = start->id, c.error = std::move(error), c.cloudPath = start->cloudPath, c.versionPath = start->versionPath;
            c.attempt = start->attempt;
            (void)publisher(upload::command(std::move(c)));
        };
        m_file.reset();
        int descriptor = ::open(start->versionPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            reportFailure(fileError("cannot open the version file", errno ? errno : ENOENT));
            return;
        }
        m_file = std::make_shared<VersionFile>(descriptor);
        m_versionPath = start->versionPath;
        std::optional<ChunkedUploadSession> session;
        // Only an upload's first attempt resumes a stored session: a later one follows a failed attempt,
        // whose session is of no use (it is dropped from the store, maybe not yet when the retry starts).
        if (m_sessionLookup && start->attempt <= 1)
            session = m_sessionLookup(start->id);
        // A session fits only when it cut this file into as many chunks as it says; the chunks of another
        // cut would not join up.
        if (session && (session->uploadId.empty() || session->chunkSize <= 0 ||
                        numberOfChunks(start->attributes.fileSize, session->chunkSize) != session->numberOfChunks ||
                        session->numberOfChunks < 2))
            session.reset();
        if (session)
            m_chunkSize = session->chunkSize;
        ReportChunksMetadataCommand c;
        c.id = start->id, c.cloudPath = start->cloudPath, c.versionPath = start->versionPath, c.entryId = start->entryId;
        c.attributes = start->attributes, c.numberOfChunks = numberOfChunks(start->attributes.fileSize, m_chunkSize);
        c.attempt = start->attempt, c.chunkSize = m_chunkSize, c.resumedSession = session;
        if (auto reported = publisher(upload::command(std::move(c))); !reported)
            reportFailure(reported.error());
        return;
    }
    if (auto prepare = command->as<PrepareChunkCommand>()) {
        if (!m_file) {
            completion(makeUnexpected(unhandledCommandError(*command)));
            return;
        }
        {
            MutexLock lock(m_file->mutex);
            m_file->copying.insert(prepare->number);
            m_file->removeWhenCopied.erase(prepare->number);
        }
        auto copy = [file = m_file, checksumCalculator = m_checksumCalculator, chunkSize = std::max<std::int64_t>(m_chunkSize, 0),
                     checksumsAhead = m_checksumsAhead, id = prepare->id, number = prepare->number,
                     path = chunkPath(prepare->versionPath, prepare->number), publisher] {
            std::optional<Error> failure;
            std::optional<std::string> checksum;
            std::optional<std::string> ahead;  // worked out before the copy
            CopyMethod method = CopyMethod::none;
            struct stat status {};
            int chunk = -1;
            bool reused = false;  // a spare written over, cut to the chunk's length after the copy
            if (::fstat(file->descriptor, &status) != 0) {
                failure = fileError("cannot read the version file", errno ? errno : EIO);
            } else if (chunk = openChunkFile(*file, path, reused); chunk < 0) {
                failure = fileError("cannot write the chunk file", errno ? errno : EIO);
            } else {
                const std::int64_t offset = (number - 1) * chunkSize;
                const std::int64_t length = std::clamp<std::int64_t>(status.st_size - offset, 0, chunkSize);
                if (checksumsAhead)
                    ahead = checksumsAhead->take(file->descriptor, offset, length);
                std::unique_ptr<OVChecksumStream> stream = ahead ? nullptr : checksumCalculator->checksumStream();
                auto copied = copyRange(file->descriptor, static_cast<off_t>(offset), length, chunk, !reused, stream.get());
                if (copied && reused && ::ftruncate(chunk, static_cast<off_t>(length)) != 0)
                    copied = makeUnexpected(fileError("cannot write the chunk file", errno ? errno : EIO));
                if (::close(chunk) != 0 && copied)
                    copied = makeUnexpected(fileError("cannot write the chunk file", errno ? errno : EIO));
                struct stat after {};
                // Changed while copied: the checksum worked out ahead may not be that of the bytes copied.
                if (ahead && (::fstat(file->descriptor, &after) != 0 || after.st_size != status.st_size ||
                              after.st_mtim.tv_sec != status.st_mtim.tv_sec || after.st_mtim.tv_nsec != status.st_mtim.tv_nsec ||
                              after.st_ctim.tv_sec != status.st_ctim.tv_sec || after.st_ctim.tv_nsec != status.st_ctim.tv_nsec))
                    ahead.reset();
                if (!copied)
                    failure = copied.error();
                else if (ahead)
                    method = *copied, checksum = ahead;
                else
                    method = *copied, checksum = stream ? stream->finish() : checksumCalculator->checksumForFile(path);
            }
            {
                MutexLock lock(file->mutex);
                file->copying.erase(number);
                bool removed = file->removeWhenCopied.erase(number) > 0;
                if (removed || file->finished) {
                    (void)::unlink(path.c_str());
                    return;
                }
                if (!failure)
                    file->lastCopyMethod = method, file->lastChecksumWasAhead = ahead.has_value();
            }
            if (failure) {
                (void)::unlink(path.c_str());
                ReportChunkPreparationFailureCommand c;
                c.id = id, c.number = number, c.error = std::move(*failure);
                (void)publisher(upload::command(std::move(c)));
                return;
            }
            ReportChunkPreparedCommand c;
            c.id = id, c.number = number, c.checksum = checksum.value_or(std::string()), c.chunkPath = path;
            (void)publisher(upload::command(std::move(c)));
        };
        if (!m_preparationQueue) {
            copy();
            return;
        }
        MutexLock lock(m_file->mutex);
        if (!m_file->leadAsked) {
            m_file->leadAsked = true;
            lock.unlock();
            m_preparationQueue->async([copy = std::move(copy), file = m_file, queue = m_preparationQueue] {
                copy();
                std::vector<std::function<void()>> waiting;
                {
                    MutexLock lock(file->mutex);
                    file->leadCopied = true;
                    waiting.swap(file->afterLead);
                }
                for (auto& task : waiting)
                    queue->async(std::move(task));
            });
        } else if (!m_file->leadCopied) {
            m_file->afterLead.push_back(std::move(copy));
        } else {
            lock.unlock();
            m_preparationQueue->async(std::move(copy));
        }
        return;
    }
    if (auto remove = command->as<RemoveChunkCommand>()) {
        const auto path = chunkPath(remove->versionPath, remove->number);
        if (m_file) {
            MutexLock lock(m_file->mutex);
            if (m_file->copying.contains(remove->number)) {
                m_file->removeWhenCopied.insert(remove->number);
                return;
            }
            // Kept for the next chunk while the upload goes on: its request has ended (the chunk is
            // done) or the upload is ending (the file is then deleted with the others).
            if (!m_file->finished && m_file->spares.size() < kSpareChunkFiles && remove->versionPath == m_versionPath) {
                auto spare = path + kSpareSuffix;
                lock.unlock();
                if (::rename(path.c_str(), spare.c_str()) == 0) {
                    MutexLock relock(m_file->mutex);
                    m_file->spares.push_back(std::move(spare));
                    return;
                }
            }
        }
        (void)m_fileManager->removeItem(path);
        return;
    }
    if (command->as<FinishChunkedUploadCommand>()) {
        if (m_file) {
            MutexLock lock(m_file->mutex);
            m_file->finished = true;
        }
        if (m_checksumsAhead && !m_versionPath.empty())
            m_checksumsAhead->forget(m_versionPath);
        m_file.reset();
        completion({});
        return;
    }
    completion(makeUnexpected(unhandledCommandError(*command)));
}

}  // namespace upload
