// The vocabulary the download engine shares with its host: file attributes, whole-file and chunked
// download records, the chunk value, and the transfer handle through which a whole-file download is
// cancelled. All records are immutable and may cross threads freely.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace download {

// Size and modification date of one file version.
class Attributes {
public:
    Attributes(std::int64_t fileSize, std::chrono::system_clock::time_point modificationDate)
        : m_modificationDate(modificationDate), m_fileSize(fileSize)
    {
    }
    std::chrono::system_clock::time_point modificationDate() const { return m_modificationDate; }
    std::int64_t fileSize() const { return m_fileSize; }

private:
    std::chrono::system_clock::time_point m_modificationDate;
    std::int64_t m_fileSize;
};

using OVAttributes = Attributes;

// The host's running transfer of a whole file; cancelling it must end the download through the
// downloader's completion (normally with a failure).
class TransferTask {
public:
    virtual ~TransferTask() = default;
    virtual void cancel() = 0;
};

struct DownloadStatus {
    struct InProgress {
        std::uint64_t bytesDownloaded = 0;
    };
    struct Succeeded {};
    struct Failed {};
    std::variant<InProgress, Succeeded, Failed> value = InProgress{};

    // The count of an in-progress download; none once it has ended.
    std::optional<std::uint64_t> bytesDownloaded() const
    {
        if (auto* progress = std::get_if<InProgress>(&value))
            return progress->bytesDownloaded;
        return std::nullopt;
    }
    bool isSucceeded() const { return std::holds_alternative<Succeeded>(value); }
    bool isFailed() const { return std::holds_alternative<Failed>(value); }
};

// One whole-file download. Every change makes a new record.
class DownloadInfo {
public:
    DownloadInfo(std::string id, std::optional<std::string> groupId, std::string entryId, std::string cloudPath,
                 Attributes attributes, DownloadStatus status = {}, std::shared_ptr<TransferTask> task = nullptr)
        : m_id(std::move(id)), m_groupId(std::move(groupId)), m_entryId(std::move(entryId)),
          m_cloudPath(std::move(cloudPath)), m_attributes(attributes), m_status(status), m_task(std::move(task))
    {
    }

    const std::string& id() const { return m_id; }
    const std::optional<std::string>& groupId() const { return m_groupId; }
    const std::string& entryId() const { return m_entryId; }
    const std::string& cloudPath() const { return m_cloudPath; }
    const Attributes& attributes() const { return m_attributes; }
    const DownloadStatus& status() const { return m_status; }
    const std::shared_ptr<TransferTask>& task() const { return m_task; }

    std::shared_ptr<const DownloadInfo> withTask(std::shared_ptr<TransferTask> task) const
    {
        return std::make_shared<const DownloadInfo>(m_id, m_groupId, m_entryId, m_cloudPath, m_attributes, m_status,
                                                    std::move(task));
    }
    // In progress: a record with the count raised; an ended record is returned unchanged.
    static std::shared_ptr<const DownloadInfo> addingDownloadedBytes(const std::shared_ptr<const DownloadInfo>& info,
                                                                    std::uint64_t count)
    {
        auto bytes = info->m_status.bytesDownloaded();
        if (!bytes)
            return info;
        return std::make_shared<const DownloadInfo>(info->m_id, info->m_groupId, info->m_entryId, info->m_cloudPath,
                                                    info->m_attributes,
                                                    DownloadStatus{DownloadStatus::InProgress{*bytes + count}},
                                                    info->m_task);
    }
    std::shared_ptr<const DownloadInfo> finished(bool succeeded) const
    {
        DownloadStatus status;
        if (succeeded)
            status.value = DownloadStatus::Succeeded{};
        else
            status.value = DownloadStatus::Failed{};
        return std::make_shared<const DownloadInfo>(m_id, m_groupId, m_entryId, m_cloudPath, m_attributes, status, m_task);
    }
    std::shared_ptr<const DownloadInfo> withCloudPath(std::string cloudPath) const
    {
        return std::make_shared<const DownloadInfo>(m_id, m_groupId, m_entryId, std::move(cloudPath), m_attributes,
                                                    m_status, m_task);
    }

private:
    std::string m_id;
    std::optional<std::string> m_groupId;
    std::string m_entryId;
    std::string m_cloudPath;
    Attributes m_attributes;
    DownloadStatus m_status;
    std::shared_ptr<TransferTask> m_task;
};

using DownloadInfoPtr = std::shared_ptr<const DownloadInfo>;
using OVDownloadInfo = DownloadInfo;

// A closed range of unit-chunk indices, both bounds included.
struct ChunkRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    std::int64_t count() const { return upper - lower + 1; }
    bool operator==(const ChunkRange&) const = default;
};

// One ranged-download record: everything a chunk storage keeps is keyed by its id. Unit k covers bytes
// k * chunkSize .. (k + 1) * chunkSize - 1.
struct ChunkedDownloadInfo {
    std::string id;
    std::string entryId;
    std::string cloudPath;
    std::int64_t chunkSize = 0;
    Attributes attributes{0, {}};
};

// The bytes of a run of units; shorter than count * chunkSize only where the file ends. The bytes are
// shared: a fetched chunk can answer a read and be stored in the background from the same buffer,
// without copying it. Nobody changes bytes that another holder still shares.
struct FileChunk {
    // Takes the bytes over.
    FileChunk(ChunkRange range, std::string bytes) : range(range), data(std::make_shared<std::string>(std::move(bytes))) {}
    // `bytes` must not be null.
    FileChunk(ChunkRange range, std::shared_ptr<std::string> bytes) : range(range), data(std::move(bytes)) {}

    ChunkRange range;
    std::shared_ptr<std::string> data;  // never null

    // The bytes as a string of the caller's own: taken over when no other holder shares them (this
    // chunk is then left empty), else copied.
    std::string takeData();

    // The part of this chunk for units a..b (which overlap it), labelled a..b. None when the part
    // would start beyond the end of the data (a chunk cut short by the end of the file).
    std::optional<FileChunk> subchunk(ChunkRange part, std::int64_t chunkSize) const;
};

}  // namespace download
