// A chunk-storage engine that keeps each download record's bytes at their own offsets in one sparse file
// per record, so storing, merging and reading runs are positioned writes and reads (no copying on a
// merge). Used by the chunked-download tests and benchmark of the cloud client.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "Modules/Download/Public/Storage/MergingChunkStorage.h"

// Queue: the storage's serial queue (the engine contract); not otherwise synchronized.
class SparseFileChunkEngine final : public download::MergingChunkStorageEngine {
public:
    // An existing folder is accepted along with any record files in it; a folder that cannot be
    // created throws.
    explicit SparseFileChunkEngine(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        std::filesystem::create_directories(m_folder);
    }
    // Closes the descriptors only. The record files stay on disk, for whoever owns the folder to
    // remove.
    ~SparseFileChunkEngine() override
    {
        for (const auto& [id, fd] : m_files)
            ::close(fd);
    }

    Status createChunks(const std::string& data, download::ChunkRange range, const download::ChunkedDownloadInfo& info) override
    {
        return write(data, range, info);
    }
    // Appending is the same positioned write as creating: the new run's offset follows from its
    // own range, so the run it extends is not needed.
    Status appendChunks(const std::string& data, download::ChunkRange range, download::ChunkRange, const download::ChunkedDownloadInfo& info) override
    {
        return write(data, range, info);
    }
    // Returns the run's bytes, fewer when the file ends inside the run, or nothing on an error or
    // when no byte lies there. Removed or never written chunks before the end of the file read as
    // zeros, so the caller must know which runs are stored.
    std::optional<std::string> readChunks(download::ChunkRange range, download::ChunkRange, const download::ChunkedDownloadInfo& info) override
    {
        auto fd = file(info.id);
        if (!fd)
            return std::nullopt;
        // Filled straight by pread, without zeroing first: runs can be megabytes long.
        std::string data;
        // The callback can only return a length, so a read error is carried out through this flag,
        // and bytes read before the error are discarded.
        bool failed = false;
        data.resize_and_overwrite(static_cast<size_t>(range.count() * info.chunkSize), [&](char* buffer, size_t capacity) {
            size_t done = 0;
            while (done < capacity) {
                // With lower 2, a count of 3 and 1024-byte chunks, this asks for 3072 bytes from
                // offset 2048. Each short read moves both the buffer and the file offset on by
                // done.
                ssize_t got = ::pread(*fd, buffer + done, capacity - done,
                                      static_cast<off_t>(range.lower * info.chunkSize + static_cast<std::int64_t>(done)));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    failed = true;
                // Zero means the end of the file, which is normal for a last chunk shorter than
                // chunkSize.
                if (got <= 0)
                    break;
                done += static_cast<size_t>(got);
            }
            // The returned length becomes the string's size, so the unfilled rest is never
            // exposed.
            return done;
        });
        if (failed || data.empty())
            return std::nullopt;
        return data;
    }
    // Neighbouring runs already lie next to each other in the file, so a merge has nothing to
    // move.
    Status joinChunks(download::ChunkRange, download::ChunkRange, const download::ChunkedDownloadInfo&) override { return {}; }
    Status removeChunks(const std::vector<download::ChunkRange>& ranges, const download::ChunkedDownloadInfo& info) override
    {
        auto fd = file(info.id);
        if (!fd)
            return makeUnexpected(fd.error());
        // Punching a hole releases the blocks but keeps the file size, so chunks behind it stay at
        // their offsets.
        for (const auto& range : ranges)
            ::fallocate(*fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(range.lower * info.chunkSize),
                        static_cast<off_t>(range.count() * info.chunkSize));
        return {};
    }
    // Only a changed id matters here, since the id is the file's name.
    Status updateChunks(const std::vector<download::ChunkRange>&, const download::ChunkedDownloadInfo& previousInfo,
                        const download::ChunkedDownloadInfo& currentInfo) override
    {
        if (previousInfo.id == currentInfo.id)
            return {};
        // The cached descriptor is filed under the old id, so it is dropped before the rename;
        // file() opens the record again under its new id when next needed.
        if (auto open = m_files.find(previousInfo.id); open != m_files.end()) {
            ::close(open->second);
            m_files.erase(open);
        }
        std::error_code error;
        std::filesystem::rename(m_folder / previousInfo.id, m_folder / currentInfo.id, error);
        if (error)
            return makeUnexpected(Error::make("com.orvane.test.chunks", error.value(), error.message()));
        return {};
    }

private:
    // Opens a record's file on first use and caches the descriptor, which m_files owns: callers
    // must not close it. A missing file is created, even for a read, and without O_TRUNC existing
    // bytes are kept.
    Expected<int> file(const std::string& id)
    {
        if (auto open = m_files.find(id); open != m_files.end())
            return open->second;
        int fd = ::open((m_folder / id).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return makeUnexpected(Error::make("com.orvane.test.chunks", errno, std::strerror(errno)));
        m_files[id] = fd;
        return fd;
    }
    // Stores data from the start of the range; the length comes from data alone. With lower 3 and
    // 1024-byte chunks the first byte goes to offset 3072, and anything skipped before it becomes
    // a hole.
    Status write(const std::string& data, download::ChunkRange range, const download::ChunkedDownloadInfo& info)
    {
        auto fd = file(info.id);
        if (!fd)
            return makeUnexpected(fd.error());
        size_t done = 0;
        while (done < data.size()) {
            // pwrite may store less than asked, so the loop continues at the next unwritten byte,
            // and an interrupted call is simply repeated.
            ssize_t wrote = ::pwrite(*fd, data.data() + done, data.size() - done, static_cast<off_t>(range.lower * info.chunkSize + static_cast<std::int64_t>(done)));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return makeUnexpected(Error::make("com.orvane.test.chunks", errno, std::strerror(errno)));
            done += static_cast<size_t>(wrote);
        }
        return {};
    }

    std::filesystem::path m_folder;
    // Open descriptors by record id. They hold no meaningful file position, as each read and write
    // names its own offset.
    std::map<std::string, int> m_files;
};
