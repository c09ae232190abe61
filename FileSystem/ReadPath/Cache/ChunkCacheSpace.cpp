/*
 * Frees disk space in the read path's caches once a store has failed, dropping one unheld item at
 * a time. Stores and reads report through used and copied, which stamp their records from one
 * shared counter. makeRoom and makeRoomForDownload copy those records under m_mutex, release it,
 * and walk them oldest first, chunks before whole copies. Where makeRoom finds nothing to drop it
 * notes the need, and a later released queues trimForNeed, which drops until the need fits.
 * Callbacks run outside m_mutex, so they may call back into this class.
 */
#include "FileSystem/ReadPath/Cache/ChunkCacheSpace.h"

#include <algorithm>
#include <tuple>
#include <sys/statvfs.h>

#include "Common/Logger/DKLogger.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"

namespace fs = std::filesystem;

ChunkCacheSpace::ChunkCacheSpace(fs::path chunkCache, IsOpen isOpen, CopyInUse copyInUse)
    : m_chunkCache(std::move(chunkCache)), m_isOpen(std::move(isOpen)), m_copyInUse(std::move(copyInUse)),
      m_queue(DispatchQueue::createSerial("com.orvane.download.chunk-cache-space"))
{
}

void ChunkCacheSpace::setForget(Forget forget)
{
    MutexLock lock(m_mutex);
    m_forget = std::move(forget);
}

void ChunkCacheSpace::setForgetCopy(ForgetCopy forget)
{
    MutexLock lock(m_mutex);
    m_forgetCopy = std::move(forget);
}

void ChunkCacheSpace::copied(const std::string& cloudPath, const fs::path& file)
{
    // A file that can't be measured is not recorded, since dropOneCopy could not tell later
    // whether it had changed.
    std::error_code error;
    const auto size = fs::file_size(file, error);
    const auto modified = error ? fs::file_time_type{} : fs::last_write_time(file, error);
    if (error)
        return;
    MutexLock lock(m_mutex);
    // A second download to the same file replaces the record, so the copy is judged by its new
    // size and time and counts as newly made.
    m_copies[file.string()] = Copy{cloudPath, size, modified, ++m_uses};
}

void ChunkCacheSpace::setGiveUpCopy(GiveUpCopy giveUp)
{
    MutexLock lock(m_mutex);
    m_giveUpCopy = std::move(giveUp);
}

void ChunkCacheSpace::setBeforeCopyRemoved(std::function<void(const std::string& cloudPath)> hook)
{
    MutexLock lock(m_mutex);
    m_beforeCopyRemoved = std::move(hook);
}

bool ChunkCacheSpace::dropOneCopy()
{
    std::vector<std::pair<std::string, Copy>> candidates;
    ForgetCopy forget;
    GiveUpCopy giveUp;
    std::function<void(const std::string&)> beforeRemoved;
    {
        MutexLock lock(m_mutex);
        candidates.assign(m_copies.begin(), m_copies.end());
        forget = m_forgetCopy;
        giveUp = m_giveUpCopy;
        beforeRemoved = m_beforeCopyRemoved;
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.second.made < b.second.made; });
    for (const auto& [file, copy] : candidates) {
        // Held copies are passed over at once; the owner of the opens asks again where no open can come.
        if ((m_isOpen && m_isOpen(copy.cloudPath)) || (m_copyInUse && m_copyInUse(copy.cloudPath)))
            continue;
        bool reached = false;  // the owner of the opens let the removal run
        // The lambda refers to locals of this loop, so giveUp must run it before returning and
        // must not keep it.
        auto remove = [&, &file = file, &copy = copy] {
            reached = true;
            // A copy written, replaced or moved since the download is no longer the download's to give up.
            std::error_code error;
            // The link itself is looked at, not its target, so a symbolic link put in the copy's
            // place fails the test for a regular file.
            const auto status = fs::symlink_status(file, error);
            // Each call resets error, so it is tested after each one. A copy recorded with 300
            // bytes that now has 310 stays on disk, but its record goes, because reached is
            // already set.
            const bool asDownloaded = !error && fs::is_regular_file(status) && fs::file_size(file, error) == copy.size &&
                                      !error && fs::last_write_time(file, error) == copy.modified && !error;
            if (!asDownloaded)
                return false;
            // The record goes first: an open that looks at the copy from now on fetches the file again.
            if (forget)
                forget(copy.cloudPath);
            if (beforeRemoved)
                beforeRemoved(copy.cloudPath);
            if (auto removed = CachePaths::remove(m_chunkCache.parent_path(), file); !removed) {
                DKLogWarning("Read cache: removing the copy of a file failed",
                             (nlohmann::json{{"path", copy.cloudPath}, {"error", removed.error().message}}));
                return false;
            }
            return true;
        };
        const bool gone = giveUp ? giveUp(copy.cloudPath, remove) : remove();
        // A copy that an open took meanwhile stays known: it may go once nothing holds it.
        if (reached) {
            MutexLock lock(m_mutex);
            m_copies.erase(file);
        }
        if (!gone)
            continue;
        DKLogInfo("Read cache: dropped the copy of a file no open holds, for lack of space", (nlohmann::json{{"path", copy.cloudPath}}));
        return true;
    }
    return false;
}

bool ChunkCacheSpace::makeRoomForDownload()
{
    std::vector<std::pair<std::string, Version>> candidates;
    {
        MutexLock lock(m_mutex);
        candidates = oldestFirstLocked({});
    }
    // One version's chunks go first; a copy is considered only when no candidate version could be
    // dropped.
    return dropOneOf(candidates) || dropOneCopy();
}

void ChunkCacheSpace::used(const download::ChunkedDownloadInfo& info, const fs::path& folder)
{
    MutexLock lock(m_mutex);
    auto& version = m_versions[folder.string()];
    version.cloudPath = info.cloudPath;
    version.entryId = info.entryId;
    // Counting starts at 1, so a version used in this run never shares the 0 of those found by the
    // scan.
    version.lastUse = ++m_uses;
}

void ChunkCacheSpace::scanOnceLocked()
{
    if (m_scanned)
        return;
    // Set before the walk, so a walk that fails part way is not repeated; what it found until then
    // stays.
    m_scanned = true;
    // A version's folder holds its chunk files: ".ChunkCache/<lower-cased path>:<entry id>/<lower>.tmp".
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_chunkCache, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_directory(error) || error)
            continue;
        const auto name = it->path().filename().string();
        const auto colon = name.rfind(':');
        if (colon == std::string::npos || colon == 0 || m_versions.contains(it->path().string()))
            continue;
        // The folder ".ChunkCache/docs/a.txt:17" gives the cloud path "/docs/a.txt" and the entry
        // id "17". The last colon splits the name, so an earlier one stays part of the path.
        const auto relative = it->path().lexically_relative(m_chunkCache).parent_path() / name.substr(0, colon);
        Version version;
        version.cloudPath = "/" + relative.generic_string();
        version.entryId = name.substr(colon + 1);
        m_versions.emplace(it->path().string(), version);
        found.emplace_back(fs::last_write_time(it->path(), error), it->path().string());
        it.disable_recursion_pending();
    }
    // Among themselves the folders of earlier runs keep their age on disk.
    std::sort(found.begin(), found.end());
    // Two folders last written at 09:00 and 10:00 get the ages 1 and 2, so the older one is
    // offered first.
    std::uint64_t order = 0;
    for (auto& [time, folder] : found)
        m_versions[folder].age = ++order;
}

std::vector<std::pair<std::string, ChunkCacheSpace::Version>> ChunkCacheSpace::oldestFirstLocked(const std::string& keep)
{
    scanOnceLocked();
    std::vector<std::pair<std::string, Version>> versions;
    for (const auto& [folder, version] : m_versions)
        if (folder != keep)
            versions.emplace_back(folder, version);
    // The (lastUse, age) pairs (0, 1), (0, 2) and (5, 0) sort in just that order: age decides only
    // between folders not used in this run.
    std::sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second.lastUse, a.second.age) < std::tie(b.second.lastUse, b.second.age);
    });
    return versions;
}

// The record goes and the engine is told even when the removal failed. Otherwise trimForNeed could
// meet the same folder on each round and not end.
void ChunkCacheSpace::drop(const std::string& folder, const Version& version)
{
    if (auto removed = CachePaths::remove(m_chunkCache, folder); !removed)
        DKLogWarning("Chunk cache: removing the chunks of a file failed",
                     (nlohmann::json{{"path", version.cloudPath}, {"entryId", version.entryId}, {"error", removed.error().message}}));
    else
        DKLogInfo("Chunk cache: dropped the chunks of a file no open holds, for lack of space",
                  (nlohmann::json{{"path", version.cloudPath}, {"entryId", version.entryId}}));
    Forget forget;
    {
        MutexLock lock(m_mutex);
        m_versions.erase(folder);
        forget = m_forget;
    }
    if (forget)
        forget(version.cloudPath, version.entryId);
}

bool ChunkCacheSpace::dropOneOf(const std::vector<std::pair<std::string, Version>>& candidates)
{
    for (const auto& [folder, version] : candidates) {
        if (m_isOpen && m_isOpen(version.cloudPath))
            continue;
        drop(folder, version);
        return true;
    }
    return false;
}

ChunkCacheSpace::Room ChunkCacheSpace::makeRoom(const download::ChunkedDownloadInfo& info, const fs::path& folder,
                                                std::uint64_t bytes)
{
    std::vector<std::pair<std::string, Version>> candidates;
    {
        MutexLock lock(m_mutex);
        candidates = oldestFirstLocked(folder.string());
    }
    if (dropOneOf(candidates) || dropOneCopy())
        return Room::made;
    if (!m_isOpen || !m_isOpen(info.cloudPath)) {
        // Nobody reads this version now: what it stored would only hold the full disk.
        drop(folder.string(), Version{info.cloudPath, info.entryId});
        return Room::ownDropped;
    }
    MutexLock lock(m_mutex);
    // The largest need wins: after failures of 4 MiB and then 1 MiB, 4 MiB must be free before the
    // need is cleared.
    m_need = std::max(m_need.value_or(0), bytes);
    return Room::none;
}

void ChunkCacheSpace::released(const std::string&)
{
    {
        MutexLock lock(m_mutex);
        if (!m_need)
            return;
    }
    // Removal runs on the queue, so the releasing thread does not wait for it. The weak pointer
    // lets the object go while the work is queued; the work then does nothing.
    m_queue->async([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->trimForNeed();
    });
}

void ChunkCacheSpace::trimForNeed()
{
    // With 8 MiB needed and 5 MiB free, dropping 2 MiB leaves 7, so one more item goes before the
    // need is cleared. Space is measured again after each drop.
    for (;;) {
        std::vector<std::pair<std::string, Version>> candidates;
        {
            MutexLock lock(m_mutex);
            if (!m_need)
                return;
            if (available() >= *m_need) {
                m_need.reset();
                return;
            }
            candidates = oldestFirstLocked({});
        }
        if (!dropOneOf(candidates) && !dropOneCopy())
            return;  // every version and copy left is held: the next release tries again
    }
}

void ChunkCacheSpace::flush()
{
    m_queue->sync([] {});
}

std::uint64_t ChunkCacheSpace::available() const
{
    struct statvfs status {};
    // A failed query counts as a full disk.
    if (::statvfs(m_chunkCache.c_str(), &status) != 0)
        return 0;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4,096,000. The cast widens the count before the multiplication, so a 32-bit
    // product can't overflow.
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}
