// A host of the upload engine in its own process, for the test that kills the host in the middle of a
// chunked upload. Prepared uploads are kept in a JSON file (what a daemon keeps in its database); the
// service is a folder: every chunk request is logged ("sent <number>"), chunks are stored per session
// and the last chunk joins them into "arrived/<name>". A session folder that is gone answers 404.
//
// Usage: UploadCrashHost <root> start|restart <chunk number to hold, 0 for none>
// Prints "ready" once the upload was asked for (start) or restored (restart), and "done" when the
// engine reported the upload finished; exits 0 then, 1 when that does not happen in time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "tests/Upload/UploadTestSupport.h"

using namespace upload;
using namespace upload::test;

namespace {

// Prepared uploads in memory, written through to a JSON file after every change (write, then rename).
class FileRepository {
public:
    using Model = PreparedUpload;
    explicit FileRepository(fs::path path) : m_path(std::move(path))
    {
        if (!fs::exists(m_path))
            return;
        for (const auto& row : nlohmann::json::parse(readFile(m_path)))
            (void)m_rows.save(row.get<PreparedUpload>());
    }
    Expected<std::optional<PreparedUpload>> find(const std::string& id) { return m_rows.find(id); }
    Expected<std::vector<PreparedUpload>> findAll() { return m_rows.findAll(); }
    Status save(const PreparedUpload& row)
    {
        std::lock_guard lock(m_mutex);
        (void)m_rows.save(row);
        return persist();
    }
    Status remove(const PreparedUpload& row)
    {
        std::lock_guard lock(m_mutex);
        (void)m_rows.remove(row);
        return persist();
    }

private:
    Status persist()
    {
        auto rows = m_rows.findAll();
        auto temporary = m_path.string() + ".new";
        writeFile(temporary, nlohmann::json(*rows).dump());
        std::error_code error;
        fs::rename(temporary, m_path, error);
        if (error)
            return makeUnexpected(ioError(error));
        return {};
    }

    std::mutex m_mutex;
    fs::path m_path;
    MemoryRepository<PreparedUpload> m_rows;
};

class FileRepositoryGroup final : public RepositoryGroup {
public:
    explicit FileRepositoryGroup(const fs::path& path) : m_prepared(std::make_shared<FileRepository>(path)) {}
    std::shared_ptr<cqrs::AnyRepository<PreparedUpload>> preparedUploads() override
    {
        return std::make_shared<cqrs::AnyRepository<PreparedUpload>>(m_prepared);
    }
    std::shared_ptr<cqrs::AnyRepository<SkippedFile>> skippedFiles() override { return m_memory.skippedFiles(); }
    std::shared_ptr<cqrs::AnyRepository<RecentUpload>> recentlyUploaded() override { return m_memory.recentlyUploaded(); }
    std::shared_ptr<cqrs::AnyRepository<UploadingFile>> uploadingFiles() override { return m_memory.uploadingFiles(); }

private:
    std::shared_ptr<FileRepository> m_prepared;
    MemoryRepositoryGroup m_memory;
};

void appendLine(const fs::path& path, const std::string& line)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::ofstream(path, std::ios::app) << line << "\n" << std::flush;
}

class FolderService final : public Uploader {
public:
    FolderService(fs::path root, std::int64_t heldChunk) : m_root(std::move(root)), m_heldChunk(heldChunk)
    {
        fs::create_directories(m_root / "sessions");
        fs::create_directories(m_root / "arrived");
    }

    UploadTaskPtr upload(const ChunkDTO& chunk, const std::optional<std::string>&, const std::string& cloudPath,
                         const std::optional<std::string>&, std::optional<std::int64_t>, Progress progress, Success success,
                         Failure failure) override
    {
        appendLine(m_root / "requests.log", "sent " + std::to_string(chunk.number));
        auto task = std::make_shared<FakeUploader::Task>();
        auto bytes = readFile(chunk.path);
        std::string session = chunk.uploadId.value_or("");
        if (chunk.number == 1) {
            session = "session-" + std::to_string(::getpid()) + "-" + std::to_string(++m_sessions);
            fs::create_directories(m_root / "sessions" / session);
        } else if (session.empty() || !fs::exists(m_root / "sessions" / session)) {
            failure(Error::make("test.Service", 404, "no such upload session"), HttpResponse{404, {}});
            return task;
        }
        if (chunk.number == m_heldChunk) {
            // Never answered: the host is killed while this request is under way.
            writeFile(m_root / ("held-" + std::to_string(chunk.number)), "");
            return task;
        }
        writeFile(m_root / "sessions" / session / std::to_string(chunk.number), bytes);
        auto size = static_cast<std::int64_t>(bytes.size());
        progress(RequestProgress{1.0, size, size});
        HttpResponse response{200, {{"X-Orvane-Chunk-Sha512-Checksum", digestOf(bytes)}}};
        if (chunk.number == 1)
            response.headers["X-Orvane-Upload-Id"] = session;
        nlohmann::json body = nlohmann::json::object();
        if (chunk.isLast) {
            std::string whole;
            for (std::int64_t number = 1; number <= chunk.number; ++number)
                whole += readFile(m_root / "sessions" / session / std::to_string(number));
            writeFile(m_root / "arrived" / fs::path(cloudPath).filename(), whole);
            body = {{"entry_id", "entry-1"}, {"group_id", "group-1"}};
        }
        success(body, response);
        return task;
    }

    UploadTaskPtr upload(const FileDTO&, const std::string&, Progress, Success, Failure failure) override
    {
        failure(Error::make("test.Service", 400, "only chunked uploads here"), HttpResponse{400, {}});
        return std::make_shared<FakeUploader::Task>();
    }

private:
    fs::path m_root;
    std::int64_t m_heldChunk;
    std::atomic<int> m_sessions{0};
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    fs::path root = argv[1];
    std::string mode = argv[2];
    auto heldChunk = std::stoll(argv[3]);
    auto cachePath = root / "Cache";
    auto uploadCachePath = root / "UploadCache";
    fs::create_directories(cachePath);
    fs::create_directories(uploadCachePath);
    auto repositories = std::make_shared<FileRepositoryGroup>(root / "prepared.json");
    auto host = std::make_shared<RecordingHost>();
    auto validation = std::make_shared<AcceptingValidation>();
    auto config = std::make_shared<ConfigurationProvider>(
        nlohmann::json{{"RecommendedChunkSize", 4096}, {"RecommendedChunkUploadFileSize", 1}});
    auto service = std::make_shared<FolderService>(root / "service", heldChunk);
    UploadGatewayOptions options;
    options.readinessDelay = std::chrono::milliseconds(20);
    options.retryDelayScale = 0.01;
    UploadGateway gateway(cachePath.string(), uploadCachePath.string(), repositories, host, host, service,
                          std::make_shared<DigestChecksumCalculator>(), host, host, validation, validation, host, config,
                          std::make_shared<RealFileManager>(), host, host, host, options);
    if (mode == "start") {
        fs::copy_file(root / "source.bin", cachePath / "big.bin", fs::copy_options::overwrite_existing);
        if (!gateway.commander().upload("/big.bin", std::nullopt, std::nullopt))
            return 1;
    } else {
        gateway.startUploading();
    }
    std::cout << "ready" << std::endl;
    bool finished = host->journal.waitFor("success /big.bin entry-1", 1, std::chrono::seconds(60));
    gateway.drainForTesting();
    std::cout << (finished ? "done" : "timed out") << std::endl;
    std::fflush(nullptr);
    // A held request may still be open; the process ends without tearing the engine down.
    ::_exit(finished ? 0 : 1);
}
