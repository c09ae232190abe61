// Fakes of the download engine's host: a ranged downloader over an in-memory file with per-range faults,
// a chunk-storage engine that keeps each stored run in a file of a temporary folder, a whole-file
// downloader driven by the test, an in-memory downloaded-files storage, and recording logger/metrics.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "Modules/Download/Public/DownloadGateway.h"
#include "Modules/Download/Public/Storage/MergingChunkStorage.h"

namespace download::testing {

// The fixed seed gives the same bytes for the same size on each run, so a test can compare an
// answer with a substr of its own copy. The size must not be negative, as the cast would turn it
// into a huge length.
inline std::string makeFileBytes(std::int64_t size)
{
    std::string bytes(static_cast<size_t>(size), '\0');
    std::mt19937 generator(42);
    for (auto& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

class RecordingLogger : public DownloadLogger {
public:
    struct Line {
        std::string level, message;
        nlohmann::json params;
        std::string function;
    };
    void debug(const std::string& m, const nlohmann::json& p, const char*, const char* f, int) override { add("debug", m, p, f); }
    void info(const std::string& m, const nlohmann::json& p, const char*, const char* f, int) override { add("info", m, p, f); }
    void warning(const std::string& m, const nlohmann::json& p, const char*, const char* f, int) override { add("warning", m, p, f); }
    void error(const std::string& m, const nlohmann::json& p, const char*, const char* f, int) override { add("error", m, p, f); }
    // Matches the whole message text exactly and returns copies in logging order. The result is
    // empty when nothing matched, so check that before indexing it.
    std::vector<Line> lines(const std::string& message)
    {
        std::lock_guard lock(m_mutex);
        std::vector<Line> found;
        for (const auto& line : m_lines)
            if (line.message == message)
                found.push_back(line);
        return found;
    }

private:
    // The four levels all end here, under the lock, so lines may come from several threads. f must
    // not be null, because a std::string is built from it.
    void add(const char* level, const std::string& m, const nlohmann::json& p, const char* f)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({level, m, p, f});
    }
    std::mutex m_mutex;
    std::vector<Line> m_lines;
};

class RecordingMetrics : public MetricsAggregator {
public:
    ActionMarker startAction(const DownloadAction& action) override
    {
        // The marker copies the kind but holds a plain pointer to this object, which must
        // therefore outlive it. An entry is added when the marker is called, so collected follows
        // the order in which actions end, and an unfinished one leaves no entry.
        return {[this, kind = action.kind](const ActionStatus& status) {
            std::lock_guard lock(m_mutex);
            collected.push_back({kind, status.succeeded});
        }};
    }
    void report(const DownloadEvent& event) override
    {
        std::lock_guard lock(m_mutex);
        events.push_back(event.kind);
    }
    int count(DownloadEvent::Kind kind)
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(events.begin(), events.end(), kind));
    }
    std::mutex m_mutex;
    std::vector<std::pair<DownloadAction::Kind, bool>> collected;
    std::vector<DownloadEvent::Kind> events;
};

// Serves ranges of one in-memory file. A fault can be set for a byte offset: an error or a short answer.
class FakeChunkDownloader : public ChunkDownloader {
public:
    explicit FakeChunkDownloader(std::string file) : m_file(std::move(file)) {}
    // Answers on the calling thread, before returning. The lock is released before completion
    // runs, so the completion may itself call download(), fail() or takeRequests() without
    // deadlock.
    void download(const std::string&, const std::string&, std::int64_t offset, std::int64_t size,
                  std::function<void(Expected<std::string>)> completion) override
    {
        std::optional<std::string> fault;
        {
            std::lock_guard lock(m_mutex);
            // Noted before the fault is looked up, so failed and short requests count as well.
            requests.push_back({offset, size});
            // A fault applies only to a request that starts exactly at its offset, and it stays
            // set for repeated requests.
            if (auto it = m_faults.find(offset); it != m_faults.end())
                fault = it->second;
        }
        if (fault && *fault == "error") {
            completion(makeUnexpected(Error::make("com.orvane.test", 500, "chunk failed at " + std::to_string(offset))));
            return;
        }
        // substr throws for a start beyond the end, so the start is clamped and such a request
        // gets empty bytes. The length is cut by substr itself: offset 196,608 with size 65,536 in
        // a 200,000 byte file gives 3,392 bytes.
        auto begin = std::min<std::int64_t>(offset, static_cast<std::int64_t>(m_file.size()));
        auto bytes = m_file.substr(static_cast<size_t>(begin), static_cast<size_t>(size));
        if (fault && *fault == "short")
            bytes.resize(bytes.size() / 2);
        completion(std::move(bytes));
    }
    // Only "error" and "short" change the answer. A second call for the same offset replaces the
    // first.
    void fail(std::int64_t offset, std::string how)
    {
        std::lock_guard lock(m_mutex);
        m_faults[offset] = std::move(how);
    }
    // Empties the list as it returns it, so each call sees only the requests made since the
    // previous one.
    std::vector<std::pair<std::int64_t, std::int64_t>> takeRequests()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(requests, {});
    }

private:
    std::string m_file;
    std::mutex m_mutex;
    std::map<std::int64_t, std::string> m_faults;
    std::vector<std::pair<std::int64_t, std::int64_t>> requests;
};

// Keeps each stored run in its own file "<record id>-<lower>" of a folder.
class FileChunkEngine : public MergingChunkStorageEngine {
public:
    explicit FileChunkEngine(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    Status createChunks(const std::string& data, ChunkRange range, const ChunkedDownloadInfo& info) override
    {
        ++calls;
        // Recorded before the failure check, so a refused creation is listed too.
        operations.push_back("create " + std::to_string(range.lower));
        if (failCreate)
            return makeUnexpected(Error::make("com.orvane.test", 1, "create failed"));
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the call returns. A file already there under this name is overwritten.
        std::ofstream(file(info, range.lower), std::ios::binary) << data;
        return {};
    }
    Status appendChunks(const std::string& data, ChunkRange, ChunkRange to, const ChunkedDownloadInfo& info) override
    {
        ++calls;
        // A run's file is named by its lower unit, which does not change as the run grows upwards:
        // units 5 to 9 added to run 0 to 4 go to the end of the file for 0.
        std::ofstream(file(info, to.lower), std::ios::binary | std::ios::app) << data;
        return {};
    }
    std::optional<std::string> readChunks(ChunkRange range, ChunkRange from, const ChunkedDownloadInfo& info) override
    {
        ++calls;
        // Plays a lost run, chosen by its lower unit, without touching its file.
        if (lose.contains(from.lower))
            return std::nullopt;
        std::ifstream in(file(info, from.lower), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        // The file begins at from.lower, so the start is relative to it. With 4 byte units, units
        // 12 to 13 of run 10 to 20 start at byte 8 and take 8 bytes.
        auto start = static_cast<size_t>((range.lower - from.lower) * info.chunkSize);
        // A missing file reads as empty content and ends here too. Past this check the answer may
        // still be shorter than asked, when the file ends inside the range.
        if (start >= content.size())
            return std::nullopt;
        return content.substr(start, static_cast<size_t>(range.count() * info.chunkSize));
    }
    // Appends the second run's bytes to the first run's file, so with must directly follow first.
    // The second file is removed only after its content has been copied.
    Status joinChunks(ChunkRange first, ChunkRange with, const ChunkedDownloadInfo& info) override
    {
        ++calls;
        std::ifstream in(file(info, with.lower), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(file(info, first.lower), std::ios::binary | std::ios::app) << content;
        std::filesystem::remove(file(info, with.lower));
        return {};
    }
    Status removeChunks(const std::vector<ChunkRange>& ranges, const ChunkedDownloadInfo& info) override
    {
        ++calls;
        for (const auto& range : ranges)
            std::filesystem::remove(file(info, range.lower));
        return {};
    }
    Status updateChunks(const std::vector<ChunkRange>&, const ChunkedDownloadInfo&, const ChunkedDownloadInfo& currentInfo) override
    {
        ++calls;
        operations.push_back("update to " + currentInfo.id);
        return {};
    }
    // Atomic because tests poll it while the storage's queue runs the engine. Failed creations and
    // lost reads are counted as well.
    std::atomic<int> calls{0};
    // Creations and updates in the order they ran (on the storage's queue).
    std::vector<std::string> operations;
    // Read when a queued store runs, not when it is requested, so let pending stores finish before
    // changing it.
    bool failCreate = false;
    std::set<std::int64_t> lose;

private:
    std::filesystem::path file(const ChunkedDownloadInfo& info, std::int64_t lower) const
    {
        return m_folder / (info.id + "-" + std::to_string(lower));
    }
    std::filesystem::path m_folder;
};

class FixedChunkSize : public ChunkSizeSpecifier {
public:
    explicit FixedChunkSize(std::int64_t size) : m_size(size) {}
    std::int64_t chunkSizeForPath(const std::string&, const Attributes&) override { return m_size; }

private:
    std::int64_t m_size;
};

class FakeTask : public TransferTask {
public:
    // Only sets the flag. The completion is not called, so a test decides when the cancelled
    // transfer ends and can still send late data first.
    void cancel() override { cancelled = true; }
    std::atomic<bool> cancelled{false};
};

// The test drives each whole-file download through the recorded handlers.
class ManualFileDownloader : public FileDownloader {
public:
    struct Transfer {
        std::function<void(const std::string&)> data;
        std::function<void(Status)> completion;
        std::shared_ptr<FakeTask> task = std::make_shared<FakeTask>();
    };
    std::shared_ptr<TransferTask> download(const std::string&, const std::string&,
                                           std::function<void(const std::string&)> dataHandler,
                                           std::function<void(Status)> completion) override
    {
        // Nothing is called here; the handlers wait for the test. Adding an entry may move the
        // earlier ones, so don't keep a reference to a Transfer across another download.
        transfers.push_back({std::move(dataHandler), std::move(completion)});
        // The caller and the recorded entry share one task, which is how a test sees the cancel.
        return transfers.back().task;
    }
    std::vector<Transfer> transfers;
};

class MemoryFileStorage : public DownloadedFilesStorage {
public:
    Status prepareStorage(const DownloadInfo& info) override
    {
        if (failPrepare)
            return makeUnexpected(Error::make("com.orvane.test", 2, "no space"));
        // Creates the entry or empties it, so a repeated download with the same id does not append
        // to older bytes.
        files[info.id()].clear();
        return {};
    }
    Status save(const std::string& data, const DownloadInfo& info) override
    {
        if (failSave)
            return makeUnexpected(Error::make("com.orvane.test", 3, "write failed"));
        // Runs before the append, so a read made inside it finds only the earlier pieces. It is
        // skipped when failSave is set.
        if (beforeSave)
            beforeSave();
        files[info.id()] += data;
        return {};
    }
    Status updateStorage(const DownloadInfo& info) override
    {
        finals.push_back(info.status().isSucceeded());
        return {};
    }
    std::optional<std::string> readData(const DownloadInfo& info, std::int64_t offset, std::int64_t size) override
    {
        auto it = files.find(info.id());
        if (trustCount) {
            // As a file on disk is read: the engine's count of downloaded bytes decides, the bytes are
            // what the file holds (fewer when the count ran ahead of it).
            auto count = info.status().bytesDownloaded().value_or(0);
            if (it == files.end() || offset + size >= static_cast<std::int64_t>(count))
                return std::nullopt;
            // The start is clamped so that substr cannot throw when the count is ahead of the
            // bytes. With 10 bytes held and 15 counted, a read of 12 from 0 returns 10.
            return it->second.substr(std::min(it->second.size(), static_cast<size_t>(offset)), static_cast<size_t>(size));
        }
        // All or nothing: with 10 bytes held, 5 bytes from offset 8 are refused, while 5 from
        // offset 5 are served.
        if (it == files.end() || offset + size > static_cast<std::int64_t>(it->second.size()))
            return std::nullopt;
        return it->second.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
    }
    bool failPrepare = false;
    bool failSave = false;
    bool trustCount = false;            // readData serves what the engine counts as downloaded
    std::function<void()> beforeSave;  // called with each piece before it is stored
    std::map<std::string, std::string> files;
    std::vector<bool> finals;
};

// Waits for an asynchronous completion with a bounded time-out.
template <typename T>
class Waiter {
public:
    void set(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            m_value = std::move(value);
        }
        m_changed.notify_all();
    }
    // Returns nullopt on time-out. When T is itself optional, the outer level tells whether set()
    // was called and the inner one what it was given. The value is copied, so a second wait gets
    // it again.
    std::optional<T> wait(std::chrono::seconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before sleeping, so a value set earlier is not missed, and a
        // spurious wake-up goes back to waiting.
        m_changed.wait_for(lock, timeout, [&] { return m_value.has_value(); });
        return m_value;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<T> m_value;
};

}  // namespace download::testing
