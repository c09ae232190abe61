/*
 * Stores ranges by writing, appending to and merging one file per range, and reads them back by
 * offset. The map m_files ties a range's lower bound to its file: creating a chunk or scanning the
 * folder fills it, and appends, merges and reads find their file through it. Create, append and
 * join each run a single-attempt twin inside storeMakingRoom, which repeats the attempt after a
 * disk-full error, so a failed attempt has to take back its own bytes first. After a restart the
 * map is empty, and existingChunks must run before chunks from an earlier run can be read or
 * extended.
 */
#include "FileSystem/ReadPath/Cache/FileSystemMergingChunkStorageEngine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Common/Unicode/Unicode.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Volume/VFS/FileHandle.h"
#include "Platform/FileSystem/PositionalIO.h"
#include "Platform/FileSystem/PosixError.h"

using download::ChunkRange;
using download::ChunkedDownloadInfo;

namespace {

// Owns one open file for the length of a scope, so every early return below closes it. It can't be
// copied, since two owners would close the same descriptor number twice.
class Descriptor {
public:
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started by exec. The mode counts only with
    // O_CREAT, which no caller here passes: a file that is gone stays gone and the open fails.
    Descriptor(const std::filesystem::path& path, int flags) : m_fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600)) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// write may take fewer bytes than asked, so the loop goes on from what was taken. On an error the
// bytes already written stay in the file, and the caller has to cut them off.
Status appendAll(int fd, const std::string& data)
{
    size_t written = 0;
    while (written < data.size()) {
        ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(posixError(errno, "Cannot write a chunk file"));
        }
        written += static_cast<size_t>(count);
    }
    return {};
}

}  // namespace

FileSystemMergingChunkStorageEngine::FileSystemMergingChunkStorageEngine(std::filesystem::path cachePath,
                                                                         std::shared_ptr<ChunkCacheSpace> space)
    : m_cachePath(std::move(cachePath)), m_space(std::move(space))
{
}

// `store` may run several times, so it must look up its files afresh and leave nothing behind when
// it fails. The loop ends when a run succeeds, fails for another reason than space, or makeRoom
// frees nothing more for it.
Status FileSystemMergingChunkStorageEngine::storeMakingRoom(const ChunkedDownloadInfo& info, std::uint64_t bytes,
                                                            const std::function<Status()>& store)
{
    for (;;) {
        auto stored = store();
        // Only a full disk (ENOSPC) or an exhausted quota (EDQUOT) can be helped by dropping other
        // chunks; any other error goes straight back to the caller.
        if (stored || !m_space || (stored.error().code != ENOSPC && stored.error().code != EDQUOT))
            return stored;
        auto folder = downloadFolder(info);
        if (!folder)
            return stored;
        switch (m_space->makeRoom(info, *folder, bytes)) {
        case ChunkCacheSpace::Room::made:
            continue;
        case ChunkCacheSpace::Room::ownDropped:
            m_files.clear();  // the version's folder went with everything in it
            return stored;
        case ChunkCacheSpace::Room::none:
            return stored;
        }
    }
}

Expected<std::filesystem::path> FileSystemMergingChunkStorageEngine::downloadFolder(const ChunkedDownloadInfo& info) const
{
    // Keyed by the file version rather than the engine's per-run id, so that a later run finds the
    // chunks an interrupted one stored.
    return CachePaths::join(m_cachePath, Unicode::lowercased(info.cloudPath) + ":" + info.entryId);
}

Status FileSystemMergingChunkStorageEngine::createChunks(const std::string& data, ChunkRange range,
                                                         const ChunkedDownloadInfo& info)
{
    return storeMakingRoom(info, data.size(), [&]() -> Status { return createChunksOnce(data, range, info); });
}

// The file is named by the lower bound alone: a range starting at unit 3 goes to "3.tmp". Its
// upper bound is never written down, existingChunks derives it from the file's size.
Status FileSystemMergingChunkStorageEngine::createChunksOnce(const std::string& data, ChunkRange range,
                                                             const ChunkedDownloadInfo& info)
{
    auto folder = TRY(downloadFolder(info));
    auto file = folder / (std::to_string(range.lower) + ".tmp");
    TRY(CachePaths::ensureFolder(m_cachePath, folder));
    if (auto written = CachePaths::writeFile(m_cachePath, file, data); !written) {
        // A part of a chunk file is no stored range: it would only hold the disk (a full one, mostly).
        m_files.erase(range.lower);
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());  // only goes when nothing else is in it
        return written;
    }
    // Recorded only after the whole write succeeded, so the map never names a half-written new
    // file.
    m_files[range.lower] = file;
    if (m_space)
        m_space->used(info, folder);
    return {};
}

Status FileSystemMergingChunkStorageEngine::appendChunks(const std::string& data, ChunkRange, ChunkRange to,
                                                         const ChunkedDownloadInfo& info)
{
    return storeMakingRoom(info, data.size(), [&]() -> Status { return appendChunksOnce(data, to, info); });
}

// The file's content is taken to start at unit to.lower and run without gaps, and nothing here
// checks the data's own range. The caller must pass the bytes that directly follow what the file
// holds, or later reads return wrong data.
Status FileSystemMergingChunkStorageEngine::appendChunksOnce(const std::string& data, ChunkRange to,
                                                             const ChunkedDownloadInfo& info)
{
    auto found = m_files.find(to.lower);
    if (found == m_files.end())
        return std::unexpected(FileHandleError::unableToOpenHandle(info.cloudPath));
    Descriptor file(found->second, O_WRONLY | O_APPEND);
    if (!file)
        return std::unexpected(FileHandleError::unableToOpenHandle(info.cloudPath));
    // O_APPEND would find the end by itself; the length is taken here so that a failed append can
    // be cut back to it.
    const off_t before = ::lseek(file.get(), 0, SEEK_END);
    if (before < 0)
        return std::unexpected(posixError(errno, "Cannot append to a chunk file"));
    auto appended = appendAll(file.get(), data);
    if (!appended)
        keepFirst(file.get(), before, to.lower);
    else if (m_space)
        m_space->used(info, found->second.parent_path());
    return appended;
}

void FileSystemMergingChunkStorageEngine::keepFirst(int descriptor, off_t size, std::int64_t lower)
{
    // What a failed append or merge wrote is no part of the stored range: cut it off. A file that cannot be
    // cut back is dropped whole (its range is then read as missing and fetched again).
    if (::ftruncate(descriptor, size) == 0)
        return;
    auto found = m_files.find(lower);
    if (found == m_files.end())
        return;
    ::unlink(found->second.c_str());
    m_files.erase(found);
}

// `from` names the stored range whose file holds `range`. Nothing is returned when the file is
// unknown, can't be opened or is too short.
std::optional<std::string> FileSystemMergingChunkStorageEngine::readChunks(ChunkRange range, ChunkRange from,
                                                                           const ChunkedDownloadInfo& info)
{
    auto found = m_files.find(from.lower);
    if (found == m_files.end())
        return std::nullopt;
    Descriptor file(found->second, O_RDONLY);
    if (!file)
        return std::nullopt;
    // Offsets count from the start of the file's own range. With 4-byte units, reading units 5 and
    // 6 from a file that starts at unit 2 gives offset (5 - 2) * 4 = 12 and length 8.
    const std::int64_t offset = (range.lower - from.lower) * info.chunkSize;
    const std::int64_t length = range.count() * info.chunkSize;
    std::string data(static_cast<size_t>(length), '\0');
    ssize_t got = readAllAt(file.get(), data.data(), data.size(), static_cast<off_t>(offset));
    if (got < 0)
        return std::nullopt;
    // Fewer bytes only where the file ends: a shorter file is not the range (it was dropped and made
    // anew, or cut), and its bytes would shift the answer.
    const std::int64_t wanted =
        std::min(length, std::max<std::int64_t>(0, info.attributes.fileSize() - range.lower * info.chunkSize));
    if (got < wanted)
        return std::nullopt;
    data.resize(static_cast<size_t>(got));
    if (m_space)
        m_space->used(info, found->second.parent_path());
    return data;
}

Status FileSystemMergingChunkStorageEngine::joinChunks(ChunkRange first, ChunkRange with, const ChunkedDownloadInfo& info)
{
    std::uint64_t bytes = 0;
    if (auto source = m_files.find(with.lower); source != m_files.end()) {
        std::error_code error;
        const auto size = std::filesystem::file_size(source->second, error);
        // On an error file_size returns the largest possible number, which must not be passed on
        // as the room needed.
        bytes = error ? 0 : size;
    }
    return storeMakingRoom(info, bytes, [&]() -> Status { return joinChunksOnce(first, with, info); });
}

// Appends the file of `with` to the file of `first`, whose lower bound stays the key of the merged
// range. `with` must directly follow `first`, as the bytes are simply put end to end.
Status FileSystemMergingChunkStorageEngine::joinChunksOnce(ChunkRange first, ChunkRange with, const ChunkedDownloadInfo& info)
{
    auto target = m_files.find(first.lower);
    auto source = m_files.find(with.lower);
    if (target == m_files.end() || source == m_files.end())
        return {};
    {
        Descriptor input(source->second, O_RDONLY);
        // copy_file_range refuses an output opened for appending: write at the end by offset instead.
        Descriptor output(target->second, O_WRONLY);
        if (!input || !output)
            return {};
        // This seek also places the output's position for copyToEnd, which writes wherever that
        // position is. Without it the merge would overwrite the start of the target.
        const off_t before = ::lseek(output.get(), 0, SEEK_END);
        if (before < 0)
            return std::unexpected(posixError(errno, "Cannot merge chunk files"));
        auto merged = copyToEnd(input.get(), output.get());
        if (!merged) {
            // Both ranges stay as they were, each in its own file.
            keepFirst(output.get(), before, first.lower);
            return merged;
        }
    }
    // The path is copied because erasing the entry destroys the string it lives in.
    auto absorbed = source->second;
    m_files.erase(source);
    if (::unlink(absorbed.c_str()) != 0 && errno != ENOENT)
        return std::unexpected(posixError(errno, "Cannot remove a merged chunk file"));
    (void)info;
    return {};
}

Status FileSystemMergingChunkStorageEngine::copyToEnd(int input, int output)
{
    // Bounded steps: the kernel copies without a user buffer where it can.
    for (;;) {
        // The null offsets make the kernel use and advance both descriptors' own positions. Each
        // step therefore goes on where the last one ended, and so does the read and write fallback
        // below. A result of 0 means the input is at its end.
        ssize_t copied = ::copy_file_range(input, nullptr, output, nullptr, kMergeStep, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        // These errors mean that the kernel or file system can't do this kind of copy, not that
        // the data is bad, so the rest is copied through a buffer.
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            std::string buffer(kMergeStep, '\0');
            for (;;) {
                ssize_t count = ::read(input, buffer.data(), buffer.size());
                if (count < 0 && errno == EINTR)
                    continue;
                if (count < 0)
                    return std::unexpected(posixError(errno, "Cannot read a chunk file while merging"));
                if (count == 0)
                    break;
                TRY(appendAll(output, buffer.substr(0, static_cast<size_t>(count))));
            }
            break;
        }
        if (copied < 0)
            return std::unexpected(posixError(errno, "Cannot merge chunk files"));
        if (copied == 0)
            break;
    }
    return {};
}

// The ranges passed in are not looked at: the version's whole folder goes, and every record with
// it.
Status FileSystemMergingChunkStorageEngine::removeChunks(const std::vector<ChunkRange>&, const ChunkedDownloadInfo& info)
{
    m_files.clear();
    auto folder = TRY(downloadFolder(info));
    return CachePaths::remove(m_cachePath, folder);
}

Status FileSystemMergingChunkStorageEngine::updateChunks(const std::vector<ChunkRange>&, const ChunkedDownloadInfo&,
                                                         const ChunkedDownloadInfo&)
{
    return {};
}

std::vector<ChunkRange> FileSystemMergingChunkStorageEngine::existingChunks(const ChunkedDownloadInfo& info)
{
    std::vector<ChunkRange> ranges;
    auto folder = downloadFolder(info);
    if (!folder || info.chunkSize <= 0)
        return ranges;
    std::error_code error;
    // A folder that can't be opened, such as one never created, gives an empty iteration and so no
    // ranges.
    for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
        const auto name = entry.path().filename().string();
        if (!name.ends_with(".tmp") || !entry.is_regular_file(error))
            continue;
        std::int64_t lower = 0;
        try {
            size_t used = 0;
            // The whole name before ".tmp" must be a number: "12x.tmp" stops after two characters
            // and is skipped, while a name without digits or with too large a number throws and is
            // skipped too.
            lower = std::stoll(name.substr(0, name.size() - 4), &used);
            if (used != name.size() - 4 || lower < 0)
                continue;
        } catch (const std::exception&) {
            continue;
        }
        auto size = static_cast<std::int64_t>(entry.file_size(error));
        const std::int64_t fileSize = info.attributes.fileSize();
        // Only whole units count, except the file's last unit, which may be short.
        std::int64_t units = size / info.chunkSize;
        // With 4-byte units and a 10-byte file, "1.tmp" holding 6 bytes has one whole unit and 2
        // bytes over; (1 + 1) * 4 + 2 = 10 is the file's end, so it counts as units 1 to 2.
        if (size % info.chunkSize != 0 && (lower + units) * info.chunkSize + size % info.chunkSize == fileSize)
            ++units;
        if (units <= 0)
            continue;
        // A leftover tail that doesn't end at the file's end rules out the whole chunk file. In
        // the same example 7 bytes would end at 4 + 7 = 11, not 10, so the file is skipped.
        if (units * info.chunkSize != size && (lower * info.chunkSize + size) != fileSize)
            continue;
        m_files[lower] = entry.path();
        ranges.push_back({lower, lower + units - 1});
    }
    // A directory is listed in no particular order, so the ranges are sorted by lower bound here.
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.lower < b.lower; });
    return ranges;
}
