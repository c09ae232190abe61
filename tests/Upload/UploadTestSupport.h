// Fakes of the upload engine's host for the tests and the benchmark: in-memory repositories, a file
// manager over the real file system, an uploader that answers like the service (instantly or on
// demand), a checksum over the chunk's bytes, and recorders of the host notifications.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/FileSystem/RemoveTree.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadGateway.h"
#include "Upload/UploadHostInterfaces.h"
#include "tests/support/TemporaryFolder.h"

namespace upload::test {

namespace fs = std::filesystem;

// A temporary folder removed with everything in it when the test ends, also on failure.
inline void writeFile(const fs::path& path, const std::string& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A stable text digest of a file's bytes (FNV-1a 64); the fake service sends the same text back.
inline std::string digestOf(const std::string& bytes)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    std::ostringstream text;
    text << std::hex << hash;
    return text.str();
}

template <class M>
class MemoryRepository {
public:
    using Model = M;
    Expected<std::optional<M>> find(const std::string& id)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_rows.find(id);
        if (found == m_rows.end())
            return std::optional<M>{};
        return std::optional<M>(found->second);
    }
    Expected<std::vector<M>> findAll()
    {
        std::lock_guard lock(m_mutex);
        std::vector<M> rows;
        for (const auto& id : m_order)
            if (auto found = m_rows.find(id); found != m_rows.end())
                rows.push_back(found->second);
        return rows;
    }
    Status save(const M& row)
    {
        std::lock_guard lock(m_mutex);
        auto id = cqrs::entityIdOf(row);
        if (!m_rows.count(id))
            m_order.push_back(id);
        m_rows.insert_or_assign(id, row);
        return {};
    }
    Status remove(const M& row)
    {
        std::lock_guard lock(m_mutex);
        auto id = cqrs::entityIdOf(row);
        m_rows.erase(id);
        std::erase(m_order, id);
        return {};
    }
    std::size_t size()
    {
        std::lock_guard lock(m_mutex);
        return m_rows.size();
    }

private:
    std::mutex m_mutex;
    std::map<std::string, M> m_rows;
    std::vector<std::string> m_order;
};

class MemoryRepositoryGroup final : public RepositoryGroup {
public:
    std::shared_ptr<MemoryRepository<PreparedUpload>> prepared = std::make_shared<MemoryRepository<PreparedUpload>>();
    std::shared_ptr<MemoryRepository<SkippedFile>> skipped = std::make_shared<MemoryRepository<SkippedFile>>();
    std::shared_ptr<MemoryRepository<RecentUpload>> recent = std::make_shared<MemoryRepository<RecentUpload>>();
    std::shared_ptr<MemoryRepository<UploadingFile>> uploading = std::make_shared<MemoryRepository<UploadingFile>>();

    std::shared_ptr<cqrs::AnyRepository<PreparedUpload>> preparedUploads() override
    {
        return std::make_shared<cqrs::AnyRepository<PreparedUpload>>(prepared);
    }
    std::shared_ptr<cqrs::AnyRepository<SkippedFile>> skippedFiles() override
    {
        return std::make_shared<cqrs::AnyRepository<SkippedFile>>(skipped);
    }
    std::shared_ptr<cqrs::AnyRepository<RecentUpload>> recentlyUploaded() override
    {
        return std::make_shared<cqrs::AnyRepository<RecentUpload>>(recent);
    }
    std::shared_ptr<cqrs::AnyRepository<UploadingFile>> uploadingFiles() override
    {
        return std::make_shared<cqrs::AnyRepository<UploadingFile>>(uploading);
    }
};

inline Error ioError(const std::error_code& error) { return Error::make("test.FileManager", error.value(), error.message()); }

class RealFileManager final : public OVUploadFileManagerProtocol {
public:
    bool fileExists(const std::string& path) override
    {
        std::error_code error;
        return fs::exists(path, error);
    }
    Status createDirectory(const std::string& path) override
    {
        std::error_code error;
        fs::create_directories(path, error);
        if (error)
            return makeUnexpected(ioError(error));
        return {};
    }
    Status removeItem(const std::string& path) override
    {
        if (auto error = removeTree(path))
            return makeUnexpected(ioError(error));
        return {};
    }
    Expected<FileItemAttributes> attributesOfItem(const std::string& path) override
    {
        std::error_code error;
        auto status = fs::status(path, error);
        if (error)
            return makeUnexpected(ioError(error));
        FileItemAttributes attributes;
        attributes.fileType = fs::is_directory(status) ? kFileTypeDirectory : kFileTypeRegular;
        attributes.fileSize = fs::is_regular_file(status) ? fs::file_size(path, error) : 0;
        auto written = fs::last_write_time(path, error);
        attributes.modificationDate = std::chrono::time_point_cast<std::chrono::system_clock::duration>(fs::file_time_type::clock::to_sys(written));
        attributes.creationDate = attributes.modificationDate;
        return attributes;
    }
    Status copyItem(const std::string& source, const std::string& destination) override
    {
        std::error_code error;
        fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
        if (error)
            return makeUnexpected(ioError(error));
        return {};
    }
    Status setAttributes(const FileItemAttributes& attributes, const std::string& path) override
    {
        std::error_code error;
        if (attributes.modificationDate)
            fs::last_write_time(path, fs::file_time_type::clock::from_sys(*attributes.modificationDate), error);
        if (error)
            return makeUnexpected(ioError(error));
        return {};
    }
};

class DigestChecksumCalculator final : public OVChecksumCalculator {
public:
    std::optional<std::string> checksumForFile(const std::string& path) override { return digestOf(readFile(path)); }
};

class AcceptingValidation final : public OVFileHeaderValidation, public OVFilenameValidation {
public:
    bool validateHeader(const std::string&) override { return true; }
    bool validateFilename(const std::string& path) override { return path.find("INVALID") == std::string::npos; }
};

class ConfigurationProvider final : public OVCloudConfigurationProvider {
public:
    explicit ConfigurationProvider(nlohmann::json configuration = nlohmann::json::object()) : m_configuration(std::move(configuration)) {}
    nlohmann::json cloudConfiguration() override
    {
        std::lock_guard lock(m_mutex);
        return m_configuration;
    }
    void set(nlohmann::json configuration)
    {
        std::lock_guard lock(m_mutex);
        m_configuration = std::move(configuration);
    }

private:
    std::mutex m_mutex;
    nlohmann::json m_configuration;
};

// Records every host notification as a line of text.
class Journal {
public:
    void add(std::string line)
    {
        {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(std::move(line));
        }
        m_changed.notify_all();
    }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::size_t count(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::count(m_lines.begin(), m_lines.end(), line));
    }
    // Waits (bounded) until the line was added `times` times.
    bool waitFor(const std::string& line, std::size_t times = 1, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            return static_cast<std::size_t>(std::count(m_lines.begin(), m_lines.end(), line)) >= times;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

class RecordingHost final : public OVUploadDataProvider,
                            public OVLegacyUploadDataProvider,
                            public ZDUploadFinishedHandler,
                            public OVUploadLogger,
                            public OVUploadConnectionStateMonitor,
                            public OVUploadsProgressReporterEngine,
                            public UploadStatusPresenter {
public:
    Journal journal;
    std::vector<FileDTO> legacy;
    std::atomic<bool> connectedToVortiq{false};

    void fileUploadCreated(const FileDTO& file) override { journal.add("created " + file.path); }
    void fileUploadStarted(const FileDTO& file) override { journal.add("started " + file.path); }
    void fileUploadDone(const FileDTO& file) override { journal.add("done " + file.path); }
    void fileUploadFailed(const FileDTO& file) override { journal.add("failed " + file.path); }
    void pathMoved(const std::string& source, const std::string& destination) override { journal.add("moved " + source + " " + destination); }
    void directoryMoved(const std::string& source, const std::string& destination) override
    {
        journal.add("directoryMoved " + source + " " + destination);
    }
    void pathRemoved(const std::string& path) override { journal.add("removed " + path); }
    void directoryRemoved(const std::string& path) override { journal.add("directoryRemoved " + path); }
    std::vector<FileDTO> fetchLegacyUploadData() override { return legacy; }
    void handleRemovedFile(const std::string& cloudPath) override { journal.add("handleRemoved " + cloudPath); }
    void handleMovedFile(const std::string& source, const std::string& destination) override
    {
        journal.add("handleMoved " + source + " " + destination);
    }
    void handleSuccess(const std::string& cloudPath, const std::string&, const std::optional<std::string>&, const std::string& entryId,
                       const std::optional<std::string>&, std::int64_t, Date) override
    {
        journal.add("success " + cloudPath + " " + entryId);
    }
    void debug(const std::string&, const nlohmann::json&) override {}
    void info(const std::string&, const nlohmann::json&) override {}
    void warning(const std::string& message, const nlohmann::json& params) override { log("warning", message, params); }
    void error(const std::string& message, const nlohmann::json& params) override { log("error", message, params); }
    bool isConnectedToVortiq() override { return connectedToVortiq; }
    void setPayloadConsumer(PayloadConsumer consumer) override
    {
        std::lock_guard lock(m_mutex);
        m_consumer = std::move(consumer);
    }
    void reportProgress() override {}
    void reportInitialProgress(const nlohmann::json& progress) override { journal.add("initial " + progress.dump()); }
    void present(const UploadStatus& status) override
    {
        std::string line = "present " + std::string(toString(status.base));
        for (const auto* field : {&status.path, &status.conflictPath, &status.filename})
            if (!field->empty())
                line += " " + *field;
        if (status.base == UploadStatus::Case::outOfSizeLimit)
            line += " " + std::to_string(status.size);
        journal.add(line);
    }
    nlohmann::json payload()
    {
        PayloadConsumer consumer;
        {
            std::lock_guard lock(m_mutex);
            consumer = m_consumer;
        }
        return consumer ? consumer() : nlohmann::json();
    }
    std::vector<std::string> logs()
    {
        std::lock_guard lock(m_mutex);
        return m_logs;
    }

private:
    void log(const char* level, const std::string& message, const nlohmann::json& params)
    {
        std::lock_guard lock(m_mutex);
        m_logs.push_back(std::string(level) + ": " + message + (params.is_null() ? "" : " " + params.dump()));
    }
    std::mutex m_mutex;
    PayloadConsumer m_consumer;
    std::vector<std::string> m_logs;
};

// The service as the engine sees it: regular uploads store the file, chunk uploads are assembled per
// session; checksums come back as the digest of the bytes received. Answers at once on the calling
// thread unless a fault is queued for a path. Thread-safe.
class FakeUploader final : public Uploader {
public:
    struct Stored {
        std::string contents;
        std::string entryId;
    };
    class Task final : public UploadTask {
    public:
        std::function<void()> onCancel;
        void cancel() override
        {
            if (onCancel)
                onCancel();
        }
    };

    // Answers the next `count` requests for the path with this HTTP status (no body).
    void failNext(const std::string& cloudPath, int status, int count = 1)
    {
        std::lock_guard lock(m_mutex);
        m_faults[cloudPath] = {status, count};
    }
    // Holds requests for the path until released (or cancelled).
    void holdRequests(const std::string& cloudPath)
    {
        std::lock_guard lock(m_mutex);
        m_held.insert(cloudPath);
    }
    void releaseRequests(const std::string& cloudPath)
    {
        std::vector<std::function<void()>> pending;
        {
            std::lock_guard lock(m_mutex);
            m_held.erase(cloudPath);
            pending = std::move(m_pending[cloudPath]);
            m_pending.erase(cloudPath);
        }
        for (auto& answer : pending)
            answer();
    }
    // Drops the held requests unanswered (their engine is gone).
    void forgetHeldRequests()
    {
        std::map<std::string, std::vector<std::function<void()>>> pending;
        std::vector<std::shared_ptr<std::function<void()>>> answers;
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
        answers.swap(m_heldAnswers);
        for (auto& answer : answers)
            *answer = nullptr;
        m_held.clear();
    }
    bool hasHeldRequest(const std::string& cloudPath)
    {
        std::lock_guard lock(m_mutex);
        return m_pending.count(cloudPath) && !m_pending[cloudPath].empty();
    }
    std::optional<Stored> stored(const std::string& cloudPath)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_files.find(cloudPath);
        return found == m_files.end() ? std::nullopt : std::optional<Stored>(found->second);
    }
    int requestCount(const std::string& cloudPath)
    {
        std::lock_guard lock(m_mutex);
        return m_requests[cloudPath];
    }
    // Requests for the path cancelled before they were answered.
    int cancelledCount(const std::string& cloudPath)
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled[cloudPath];
    }
    int chunkRequestCount()
    {
        std::lock_guard lock(m_mutex);
        return m_chunkRequests;
    }
    // Reads chunk files from disk (off for the benchmark, which measures the engine alone).
    bool readsFiles = true;

    UploadTaskPtr upload(const ChunkDTO& chunk, const std::optional<std::string>&, const std::string& cloudPath,
                         const std::optional<std::string>&, std::optional<std::int64_t>, Progress progress, Success success,
                         Failure failure) override
    {
        std::string bytes = readsFiles ? readFile(chunk.path) : std::string();
        auto task = std::make_shared<Task>();
        auto answer = [this, chunk, cloudPath, bytes, progress, success, failure]() mutable {
            auto fault = takeFault(cloudPath);
            if (fault) {
                failure(Error::make("test.Service", *fault, "service error"), HttpResponse{*fault, {}});
                return;
            }
            auto size = static_cast<std::int64_t>(bytes.size());
            progress(RequestProgress{1.0, size, size});
            HttpResponse response{200, {{"X-Orvane-Chunk-Sha512-Checksum", readsFiles ? digestOf(bytes) : chunk.checksum}}};
            nlohmann::json body = nlohmann::json::object();
            {
                std::lock_guard lock(m_mutex);
                ++m_chunkRequests;
                ++m_requests[cloudPath];
                std::string session = chunk.uploadId.value_or("");
                if (chunk.number == 1) {
                    session = "session-" + std::to_string(++m_sessions);
                    response.headers["X-Orvane-Upload-Id"] = session;
                }
                m_sessionChunks[session][chunk.number] = bytes;
                if (chunk.isLast) {
                    std::string whole;
                    for (const auto& [number, part] : m_sessionChunks[session])
                        whole += part;
                    m_sessionChunks.erase(session);
                    auto entryId = "entry-" + std::to_string(++m_entries);
                    m_files[cloudPath] = Stored{whole, entryId};
                    body = {{"entry_id", entryId}, {"group_id", "group-1"}};
                }
            }
            success(body, response);
        };
        return start(cloudPath, task, std::move(answer), failure);
    }

    UploadTaskPtr upload(const FileDTO& file, const std::string&, Progress progress, Success success, Failure failure) override
    {
        std::string bytes = readsFiles ? readFile(*file.versionPath) : std::string();
        auto task = std::make_shared<Task>();
        auto cloudPath = file.path;
        auto answer = [this, cloudPath, bytes, progress, success, failure]() {
            auto fault = takeFault(cloudPath);
            if (fault) {
                failure(Error::make("test.Service", *fault, "service error"), HttpResponse{*fault, {}});
                return;
            }
            auto size = static_cast<std::int64_t>(bytes.size());
            progress(RequestProgress{0.5, size, size / 2});
            progress(RequestProgress{1.0, size, size});
            std::string entryId;
            {
                std::lock_guard lock(m_mutex);
                ++m_requests[cloudPath];
                entryId = "entry-" + std::to_string(++m_entries);
                m_files[cloudPath] = Stored{bytes, entryId};
            }
            success({{"entry_id", entryId}}, HttpResponse{201, {}});
        };
        return start(cloudPath, task, std::move(answer), failure);
    }

private:
    std::optional<int> takeFault(const std::string& cloudPath)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_faults.find(cloudPath);
        if (found == m_faults.end() || found->second.second <= 0)
            return std::nullopt;
        --found->second.second;
        return found->second.first;
    }

    UploadTaskPtr start(const std::string& cloudPath, const std::shared_ptr<Task>& task, std::function<void()> answer, Failure failure)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The answer goes with a cancel, so that a held request no longer keeps the engine alive.
        auto cell = std::make_shared<std::function<void()>>(std::move(answer));
        auto once = [done, cell]() {
            if (!done->exchange(true)) {
                auto answer = std::move(*cell);
                answer();
            }
        };
        task->onCancel = [this, cloudPath, done, cell, failure]() {
            if (done->exchange(true))
                return;
            *cell = nullptr;
            {
                std::lock_guard lock(m_mutex);
                ++m_cancelled[cloudPath];
            }
            failure(Error::make("test.URLSession", kCancelledRequestErrorCode, "cancelled"), std::nullopt);
        };
        bool held;
        {
            std::lock_guard lock(m_mutex);
            held = m_held.count(cloudPath) > 0;
            if (held) {
                m_pending[cloudPath].push_back(once);
                m_heldAnswers.push_back(cell);
            }
        }
        if (!held)
            once();
        return task;
    }

    std::mutex m_mutex;
    std::map<std::string, std::pair<int, int>> m_faults;
    std::set<std::string> m_held;
    std::map<std::string, std::vector<std::function<void()>>> m_pending;
    std::map<std::string, Stored> m_files;
    std::map<std::string, int> m_requests;
    std::map<std::string, int> m_cancelled;
    std::vector<std::shared_ptr<std::function<void()>>> m_heldAnswers;
    std::map<std::string, std::map<std::int64_t, std::string>> m_sessionChunks;
    int m_sessions = 0;
    int m_entries = 0;
    int m_chunkRequests = 0;
};

// One gateway over a temporary cache, with the fakes above.
struct EngineFixture {
    explicit EngineFixture(const fs::path& root, nlohmann::json configuration = nlohmann::json::object(),
                           std::shared_ptr<MemoryRepositoryGroup> repositories = std::make_shared<MemoryRepositoryGroup>(),
                           std::shared_ptr<FakeUploader> fakeUploader = std::make_shared<FakeUploader>())
        : cachePath(root / "Cache"), uploadCachePath(root / "UploadCache"), repositories(std::move(repositories)),
          uploader(std::move(fakeUploader)), config(std::make_shared<ConfigurationProvider>(std::move(configuration)))
    {
        fs::create_directories(cachePath);
        fs::create_directories(uploadCachePath);
        UploadGatewayOptions options;
        options.readinessDelay = std::chrono::milliseconds(20);
        options.retryDelayScale = 0.01;
        options.presentationQueue = DispatchQueue::createSerial("test.presentation");
        gateway = std::make_unique<UploadGateway>(cachePath.string(), uploadCachePath.string(), this->repositories, host, host, uploader,
                                                  std::make_shared<DigestChecksumCalculator>(), host, host, validation, validation, host,
                                                  config, fileManager, host, host, host, options);
    }
    // Writes the file into the local cache under its cloud path and asks for its upload.
    std::optional<std::string> write(const std::string& cloudPath, const std::string& contents)
    {
        writeFile(cachePath / cloudPath.substr(1), contents);
        return gateway->commander().upload(cloudPath, std::nullopt, std::nullopt);
    }

    fs::path cachePath;
    fs::path uploadCachePath;
    std::shared_ptr<MemoryRepositoryGroup> repositories;
    std::shared_ptr<FakeUploader> uploader;
    std::shared_ptr<ConfigurationProvider> config;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<AcceptingValidation> validation = std::make_shared<AcceptingValidation>();
    std::shared_ptr<RealFileManager> fileManager = std::make_shared<RealFileManager>();
    std::unique_ptr<UploadGateway> gateway;
};

}  // namespace upload::test
