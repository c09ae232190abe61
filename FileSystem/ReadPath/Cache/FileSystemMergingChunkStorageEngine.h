// Keeps the stored ranges of one chunked download in files of their own under the chunk cache folder
// (".ChunkCache/<lower-cased path>:<entry id>/<lower>.tmp"), appends to them and merges neighbouring files as the
// engine's storage asks. Files are opened per operation, so no descriptor stays open per range. A store
// that fails (a full disk) leaves no bytes of it behind: a new file is removed, an append or a merge cut
// back to what the file held; with a ChunkCacheSpace, the store is tried again once older unheld chunks
// made room. A read delivers a range whole or not at all (its file may have been dropped meanwhile).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/types.h>

#include "FileSystem/ReadPath/Cache/ChunkCacheSpace.h"
#include "Modules/Download/Public/Storage/MergingChunkStorage.h"

// Queue: the download's serial queue ("com.orvane.download.chunk-" + id); one call at a time.
class FileSystemMergingChunkStorageEngine final : public download::MergingChunkStorageEngine {
public:
    // A merge copies at most this much per step (never one large buffer per merge).
    static constexpr std::size_t kMergeStep = 4 * 1024 * 1024;

    // `space`, when given, makes room when a store finds the disk full (see ChunkCacheSpace).
    explicit FileSystemMergingChunkStorageEngine(std::filesystem::path cachePath, std::shared_ptr<ChunkCacheSpace> space = nullptr);

    Status createChunks(const std::string& data, download::ChunkRange range, const download::ChunkedDownloadInfo& info) override;
    Status appendChunks(const std::string& data, download::ChunkRange range, download::ChunkRange to,
                        const download::ChunkedDownloadInfo& info) override;
    std::optional<std::string> readChunks(download::ChunkRange range, download::ChunkRange from,
                                          const download::ChunkedDownloadInfo& info) override;
    Status joinChunks(download::ChunkRange first, download::ChunkRange with, const download::ChunkedDownloadInfo& info) override;
    Status removeChunks(const std::vector<download::ChunkRange>& ranges, const download::ChunkedDownloadInfo& info) override;
    Status updateChunks(const std::vector<download::ChunkRange>& ranges, const download::ChunkedDownloadInfo& previousInfo,
                        const download::ChunkedDownloadInfo& currentInfo) override;

    // The chunk files that a previous run left for a download, as stored ranges (read back from their
    // names and sizes), so that an interrupted download resumes from what it has.
    std::vector<download::ChunkRange> existingChunks(const download::ChunkedDownloadInfo& info);

private:
    Expected<std::filesystem::path> downloadFolder(const download::ChunkedDownloadInfo& info) const;
    Status createChunksOnce(const std::string& data, download::ChunkRange range, const download::ChunkedDownloadInfo& info);
    Status appendChunksOnce(const std::string& data, download::ChunkRange to, const download::ChunkedDownloadInfo& info);
    Status joinChunksOnce(download::ChunkRange first, download::ChunkRange with, const download::ChunkedDownloadInfo& info);
    // Runs a store, and again each time the space made room after it failed for lack of space.
    Status storeMakingRoom(const download::ChunkedDownloadInfo& info, std::uint64_t bytes, const std::function<Status()>& store);
    // Cuts the file of the range at `lower` back to `size` after a failed write into it; a file that
    // cannot be cut is removed.
    void keepFirst(int descriptor, off_t size, std::int64_t lower);
    // Appends all of `input` (from its position) to the end of `output`.
    static Status copyToEnd(int input, int output);

    // Set once in the constructor.
    const std::filesystem::path m_cachePath;
    const std::shared_ptr<ChunkCacheSpace> m_space;
    // Owned by the queue: the file of every stored range, by its lower bound.
    std::map<std::int64_t, std::filesystem::path> m_files;
};
