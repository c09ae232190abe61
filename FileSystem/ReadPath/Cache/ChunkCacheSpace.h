// Keeps the read path's caches from holding a full disk, without a size setting: only a store that fails
// for lack of space makes it act. It then drops the chunks of file versions that no open holds, least
// recently used first, and then the cache copies that whole downloads made of files no open holds and
// nothing wrote since, so that the store fits; when nothing else may go, the version being stored goes
// too once no open holds it, and otherwise the need is noted and the release of a file's last open drops
// unheld versions until the store that failed would fit. A read therefore never leaves the disk full of
// chunks or copies that nobody uses. Versions that an earlier run left are the least recently used of all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Modules/Download/Public/DownloadRecords.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_mutex guards the table of versions and the noted need; it is never held
// while a folder is removed or a collaborator is called. Releases are handled on
// "com.orvane.download.chunk-cache-space" (only when the object is owned by a shared pointer).
class ChunkCacheSpace : public std::enable_shared_from_this<ChunkCacheSpace> {
public:
    // Whether an open holds the cloud path (letter case ignored).
    using IsOpen = std::function<bool(const std::string& cloudPath)>;
    // The download engine forgets what it stored for the version (its chunks were dropped).
    using Forget = std::function<void(const std::string& cloudPath, const std::string& entryId)>;
    // Whether the cache copy of the cloud path must stay (an open writer, a pending upload).
    using CopyInUse = std::function<bool(const std::string& cloudPath)>;
    // The read path forgets that the cloud path's cache copy holds a downloaded version (it was dropped).
    using ForgetCopy = std::function<void(const std::string& cloudPath)>;
    // Runs `remove` (which forgets the copy's record, removes the copy and tells whether it went) while no
    // open can register on the cloud path, unless the copy is in use or open; true when the copy went. The
    // owner of the opens gives it (the cloud file system); without it the copy goes after `isOpen` and
    // `copyInUse` said no, and an open that registers in between would write into a removed file.
    using GiveUpCopy = std::function<bool(const std::string& cloudPath, const std::function<bool()>& remove)>;

    enum class Room {
        made,        // another version's chunks were dropped: try the store again
        ownDropped,  // nothing else could go, and no open holds the version being stored: its chunks went
        none,        // nothing may go now; the need is noted for the next release
    };

    // `chunkCache`: the ".ChunkCache" folder, inside the cache folder that holds the cache copies. `isOpen`
    // empty: no file counts as open; `copyInUse` empty: no copy is in use but by an open.
    ChunkCacheSpace(std::filesystem::path chunkCache, IsOpen isOpen, CopyInUse copyInUse = {});

    // Once the engine exists (before the first read).
    void setForget(Forget forget);
    void setForgetCopy(ForgetCopy forget);
    // Once the owner of the opens exists (see GiveUpCopy).
    void setGiveUpCopy(GiveUpCopy giveUp);
    // Tests: runs on the dropping thread between the checks that a copy may go and its removal.
    void setBeforeCopyRemoved(std::function<void(const std::string& cloudPath)> hook);

    // On a download's queue: the version's chunks (in `folder`, the version's folder) were stored or read.
    void used(const download::ChunkedDownloadInfo& info, const std::filesystem::path& folder);
    // On a download's queue: a store of `bytes` into `folder` (the version's folder) failed for lack of
    // space. Drops one version's chunks, never those of a version an open holds.
    Room makeRoom(const download::ChunkedDownloadInfo& info, const std::filesystem::path& folder, std::uint64_t bytes);
    // Any thread: a whole download became the cache copy `file` of the cloud path. The copy may go while
    // it is as the download left it (size and modification time).
    void copied(const std::string& cloudPath, const std::filesystem::path& file);
    // Any thread: a store of a whole download failed for lack of space. Drops one unheld version's chunks
    // or one unheld cache copy; true when one went (try the store again).
    bool makeRoomForDownload();
    // The last open of the path was released (any thread; the work runs on the queue).
    void released(const std::string& cloudPath);

    // Waits until the releases handled so far are done (tests).
    void flush();
    // The bytes the disk of the chunk cache still takes.
    std::uint64_t available() const;

private:
    struct Version {
        std::string cloudPath;
        std::string entryId;
        std::uint64_t lastUse = 0;  // 0: left by an earlier run
        std::uint64_t age = 0;      // among those of an earlier run: 1 for the oldest folder
    };
    // The folders an earlier run left, read once: ".ChunkCache/<lower-cased path>:<entry id>".
    void scanOnceLocked() REQUIRES(m_mutex);
    // The versions by age, least recently used first, except `keep`.
    std::vector<std::pair<std::string, Version>> oldestFirstLocked(const std::string& keep) REQUIRES(m_mutex);
    // Drops the first version of `candidates` that no open holds; true when one went.
    bool dropOneOf(const std::vector<std::pair<std::string, Version>>& candidates);
    void drop(const std::string& folder, const Version& version);
    // Drops the least recently made cache copy that no open holds, nothing uses and nothing changed; true
    // when one went.
    bool dropOneCopy();
    void trimForNeed();

    // Set once in the constructor.
    const std::filesystem::path m_chunkCache;
    const IsOpen m_isOpen;
    const CopyInUse m_copyInUse;
    const DispatchQueuePtr m_queue;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    Forget m_forget GUARDED_BY(m_mutex);
    std::map<std::string, Version> m_versions GUARDED_BY(m_mutex);  // by folder
    std::uint64_t m_uses GUARDED_BY(m_mutex) = 0;
    bool m_scanned GUARDED_BY(m_mutex) = false;
    std::optional<std::uint64_t> m_need GUARDED_BY(m_mutex);  // bytes of the last store that found no room
    struct Copy {
        std::string cloudPath;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        std::uint64_t made = 0;  // in the order of m_uses
    };
    std::map<std::string, Copy> m_copies GUARDED_BY(m_mutex);  // by the copy's file
    ForgetCopy m_forgetCopy GUARDED_BY(m_mutex);
    GiveUpCopy m_giveUpCopy GUARDED_BY(m_mutex);
    std::function<void(const std::string& cloudPath)> m_beforeCopyRemoved GUARDED_BY(m_mutex);
};
