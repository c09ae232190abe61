// Keeps the chunk cache from holding a full disk, without a size setting: only a chunk store that fails
// for lack of space makes it act. It then drops the chunks of file versions that no open holds, least
// recently used first, so that the store fits; when nothing else may go, the version being stored goes
// too once no open holds it, and otherwise the need is noted and the release of a file's last open drops
// unheld versions until the store that failed would fit. A read therefore never leaves the disk full of
// chunks that nobody uses. Versions that an earlier run left are the least recently used of all.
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

    enum class Room {
        made,        // another version's chunks were dropped: try the store again
        ownDropped,  // nothing else could go, and no open holds the version being stored: its chunks went
        none,        // nothing may go now; the need is noted for the next release
    };

    // `chunkCache`: the ".ChunkCache" folder. `isOpen` empty: no file counts as open.
    ChunkCacheSpace(std::filesystem::path chunkCache, IsOpen isOpen);

    // Once the engine exists (before the first read).
    void setForget(Forget forget);

    // On a download's queue: the version's chunks (in `folder`, the version's folder) were stored or read.
    void used(const download::ChunkedDownloadInfo& info, const std::filesystem::path& folder);
    // On a download's queue: a store of `bytes` into `folder` (the version's folder) failed for lack of
    // space. Drops one version's chunks, never those of a version an open holds.
    Room makeRoom(const download::ChunkedDownloadInfo& info, const std::filesystem::path& folder, std::uint64_t bytes);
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
    void trimForNeed();

    // Set once in the constructor.
    const std::filesystem::path m_chunkCache;
    const IsOpen m_isOpen;
    const DispatchQueuePtr m_queue;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    Forget m_forget GUARDED_BY(m_mutex);
    std::map<std::string, Version> m_versions GUARDED_BY(m_mutex);  // by folder
    std::uint64_t m_uses GUARDED_BY(m_mutex) = 0;
    bool m_scanned GUARDED_BY(m_mutex) = false;
    std::optional<std::uint64_t> m_need GUARDED_BY(m_mutex);  // bytes of the last store that found no room
};
