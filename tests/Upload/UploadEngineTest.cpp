// The whole engine through its gateway and commander, with a fake uploader over a temporary folder:
// regular and chunked uploads, validation, preparation, versions, pause, resume, cancel, retry and a
// restart from the stored prepared uploads.
#include <map>

#include <gtest/gtest.h>

#include "Upload/ChunkingWorker.h"
#include "UploadTestSupport.h"
#include "tests/support/FilesBelow.h"
#include "tests/support/WaitFor.h"

namespace upload {
namespace {

using namespace upload::test;

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    return waitFor(condition, timeout);
}

std::optional<PreparedUpload> preparedRow(EngineFixture& engine, const std::string& cloudPath)
{
    auto rows = engine.repositories->prepared->findAll().value();
    for (const auto& row : rows)
        if (row.cloudPath == cloudPath)
            return row;
    return std::nullopt;
}

nlohmann::json chunkingConfiguration()
{
    return {{"RecommendedChunkUploadFileSize", 1000}, {"RecommendedChunkSize", 300}, {"excludedExtensions", {"jpg"}}};
}

TEST(UploadEngine, UploadsRegularAndChunkedFilesWhole)
{
    TemporaryFolder folder;
    EngineFixture engine(folder.path(), chunkingConfiguration());
    std::string big;
    for (int index = 0; index < 2500; ++index)
        big.push_back(static_cast<char>('a' + index % 26));
    auto smallId = engine.write("/Docs/a.txt", "alpha");
    auto bigId = engine.write("/Docs/big.bin", big);
    ASSERT_TRUE(smallId && bigId);
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/a.txt"));
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/big.bin"));
    EXPECT_EQ(engine.uploader->stored("/Docs/a.txt")->contents, "alpha");
    EXPECT_EQ(engine.uploader->stored("/Docs/big.bin")->contents, big);
    EXPECT_EQ(engine.uploader->chunkRequestCount(), 9);  // 2500 bytes in chunks of 300
    EXPECT_TRUE(engine.host->journal.waitFor("success /Docs/big.bin " + engine.uploader->stored("/Docs/big.bin")->entryId));
    engine.gateway->drainForTesting();
    EXPECT_TRUE(waitUntil([&] { return engine.repositories->prepared->size() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return engine.repositories->recent->size() == 2; }));
    EXPECT_TRUE(engine.gateway->wasRecentlyUploadedAtPath("/docs/BIG.bin"));
    EXPECT_TRUE(engine.gateway->wasRecentlyUploadedAtRootPath("/DOCS"));
    EXPECT_FALSE(engine.gateway->wasRecentlyUploadedAtRootPath("/Doc"));
    // Version copies and chunk files are gone; the upload cache itself stays.
    EXPECT_TRUE(waitUntil([&] { return fs::is_empty(engine.uploadCachePath / "Docs"); })) << [&] {
        std::string left;
        for (const auto& entry : entriesBelow(engine.uploadCachePath / "Docs"))
            left += entry.path().lexically_relative(engine.uploadCachePath).string() + " ";
        return left;
    }();
    // Finished uploads leave no events behind.
    EXPECT_EQ(engine.gateway->storedEventCountForTesting(), 0u);
    auto payload = engine.host->payload();
    EXPECT_EQ(payload["recentlyUploaded"]["updated"].size(), 2u);
}

// Chunk 2 is cut only once chunk 1's answer opened the session (a chunk is prepared when it may be sent),
// and the file still arrives whole.
TEST(UploadEngine, TheSecondChunkIsPreparedOnceTheFirstOpenedTheSession)
{
    TemporaryFolder folder;
    EngineFixture engine(folder.path(), chunkingConfiguration());
    std::string big(2500, 'x');
    for (std::size_t index = 0; index < big.size(); ++index)
        big[index] = static_cast<char>('a' + index % 23);
    engine.uploader->holdRequests("/Docs/big.bin");
    ASSERT_TRUE(engine.write("/Docs/big.bin", big));
    ASSERT_TRUE(waitUntil([&] { return engine.uploader->hasHeldRequest("/Docs/big.bin"); }));
    // The chunk files lie beside the version copy they are cut from.
    auto chunkFiles = [&] {
        int count = 0;
        std::error_code code;
        for (fs::recursive_directory_iterator entry(engine.uploadCachePath, code), end; !code && entry != end; entry.increment(code))
            if (entry->is_regular_file(code) && fs::is_regular_file(ChunkingWorker::chunkPath(entry->path().string(), 2), code))
                ++count;
        return count;
    };
    EXPECT_FALSE(waitUntil([&] { return chunkFiles() > 0; }, std::chrono::milliseconds(300))) << "chunk 2 was cut while chunk 1 is held";
    engine.uploader->releaseRequests("/Docs/big.bin");
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/big.bin"));
    EXPECT_EQ(engine.uploader->stored("/Docs/big.bin")->contents, big);
    EXPECT_EQ(engine.uploader->chunkRequestCount(), 9);
}

TEST(UploadEngine, ValidationAndPreparationRefusals)
{
    TemporaryFolder folder;
    EngineFixture engine(folder.path(), chunkingConfiguration());
    engine.write("/Docs/photo.JPG", "jpeg");
    engine.write("/Docs/INVALID.txt", "x");
    engine.write("/Shared/top.txt", "x");
    ASSERT_TRUE(engine.host->journal.waitFor("failed /Docs/photo.JPG"));
    ASSERT_TRUE(waitUntil([&] {
        auto row = preparedRow(engine, "/Docs/INVALID.txt");
        return row && row->status == PreparedUploadStatus::failed;
    }));
    // Both are listed as skipped: nothing refused is left waiting without a word.
    ASSERT_TRUE(waitUntil([&] { return engine.repositories->skipped->size() == 2; }));
    std::map<std::string, SkipReason> skipped;
    auto rows = engine.repositories->skipped->findAll();
    ASSERT_TRUE(rows);
    for (const auto& row : *rows)
        skipped[row.path] = row.reason;
    EXPECT_EQ(skipped, (std::map<std::string, SkipReason>{{"/Docs/photo.JPG", SkipReason::excluded},
                                                          {"/Docs/INVALID.txt", SkipReason::unsupportedCharacters}}));
    engine.gateway->drainForTesting();
    EXPECT_EQ(engine.host->journal.count("failed /Docs/INVALID.txt"), 0u);  // refused names are not reported
    EXPECT_EQ(engine.host->journal.count("created /Shared/top.txt"), 0u);
    EXPECT_FALSE(preparedRow(engine, "/Shared/top.txt"));
    EXPECT_FALSE(engine.uploader->stored("/Docs/photo.JPG"));
}

TEST(UploadEngine, VersionsPauseResumeAndRetry)
{
    TemporaryFolder folder;
    EngineFixture engine(folder.path(), chunkingConfiguration());
    auto& commander = engine.gateway->commander();

    // Two versions of one file: the second waits for the first and carries its entry afterwards.
    engine.uploader->holdRequests("/Docs/v.txt");
    engine.write("/Docs/v.txt", "one");
    ASSERT_TRUE(waitUntil([&] { return engine.uploader->hasHeldRequest("/Docs/v.txt"); }));
    engine.write("/Docs/v.txt", "two");
    ASSERT_TRUE(waitUntil([&] {
        auto rows = engine.repositories->prepared->findAll().value();
        return rows.size() == 2;
    }));
    engine.uploader->releaseRequests("/Docs/v.txt");
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/v.txt", 2));
    EXPECT_EQ(engine.uploader->stored("/Docs/v.txt")->contents, "two");
    EXPECT_EQ(engine.uploader->requestCount("/Docs/v.txt"), 2);

    // Paused uploads wait, even validated; resume sends them.
    commander.pauseUploads();
    engine.write("/Docs/p.txt", "paused");
    ASSERT_TRUE(waitUntil([&] {
        auto row = preparedRow(engine, "/Docs/p.txt");
        return row && row->status == PreparedUploadStatus::ready;
    }));
    engine.gateway->drainForTesting();
    EXPECT_EQ(engine.host->journal.count("started /Docs/p.txt"), 0u);
    commander.resumeUploads();
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/p.txt"));

    // A busy service is retried after a back-off; a refusal fails and is retried on request.
    engine.uploader->failNext("/Docs/busy.bin", 503, 2);
    std::string chunked(1200, 'z');
    engine.write("/Docs/busy.bin", chunked);
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/busy.bin"));
    EXPECT_EQ(engine.uploader->stored("/Docs/busy.bin")->contents, chunked);
    engine.uploader->failNext("/Docs/r.txt", 403, 1);
    engine.write("/Docs/r.txt", "retry me");
    ASSERT_TRUE(engine.host->journal.waitFor("failed /Docs/r.txt"));
    ASSERT_TRUE(waitUntil([&] {
        auto row = preparedRow(engine, "/Docs/r.txt");
        return row && row->status == PreparedUploadStatus::failed;
    }));
    commander.retryUpload("/Docs/r.txt");
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/r.txt"));
    EXPECT_EQ(engine.uploader->stored("/Docs/r.txt")->contents, "retry me");

    // A removed file aborts its upload.
    engine.uploader->holdRequests("/Docs/gone.txt");
    engine.write("/Docs/gone.txt", "gone");
    ASSERT_TRUE(waitUntil([&] { return engine.uploader->hasHeldRequest("/Docs/gone.txt"); }));
    commander.removeFile("/Docs/gone.txt");
    ASSERT_TRUE(engine.host->journal.waitFor("failed /Docs/gone.txt"));
    EXPECT_TRUE(engine.host->journal.waitFor("removed /Docs/gone.txt"));
    EXPECT_FALSE(engine.uploader->stored("/Docs/gone.txt"));
}

TEST(UploadEngine, CancelStopsTheRunningUploadAndQueuedVersionsAreNeverSent)
{
    TemporaryFolder folder;
    EngineFixture engine(folder.path(), chunkingConfiguration());
    auto& commander = engine.gateway->commander();

    // Running (regular and chunked), with a newer version waiting behind: the transfer is cancelled,
    // the upload ends as cancelled, and neither version reaches the service.
    for (std::string path : {"/Docs/c.txt", "/Docs/big.bin"}) {
        std::string contents(path == "/Docs/big.bin" ? 2000 : 5, 'c');
        engine.uploader->holdRequests(path);
        engine.write(path, contents);
        ASSERT_TRUE(waitUntil([&] { return engine.uploader->hasHeldRequest(path); }));
        engine.write(path, contents + "second");
        ASSERT_TRUE(waitUntil([&] {
            auto rows = engine.repositories->prepared->findAll().value();
            return std::count_if(rows.begin(), rows.end(), [&](const PreparedUpload& row) { return row.cloudPath == path; }) == 2;
        }));
        commander.cancelUpload(path, CancelUploadOptions::all());
        ASSERT_TRUE(engine.host->journal.waitFor("failed " + path)) << path;
        ASSERT_TRUE(waitUntil([&] { return engine.uploader->cancelledCount(path) == 1; })) << path;
        engine.uploader->releaseRequests(path);  // the cancelled request has already ended
        engine.gateway->drainForTesting();
        EXPECT_TRUE(waitUntil([&] { return !preparedRow(engine, path); })) << path;
        EXPECT_EQ(engine.uploader->requestCount(path), 0) << path;
        EXPECT_FALSE(engine.uploader->stored(path)) << path;
    }
    EXPECT_EQ(engine.host->journal.count("present cancelled"), 2u);

    // Queued behind a pause: cancelled, it is not sent when the queue resumes; other paths still are.
    commander.pauseUploads();
    engine.write("/Docs/q.txt", "queued");
    engine.write("/Docs/keep.txt", "kept");
    ASSERT_TRUE(waitUntil([&] {
        auto q = preparedRow(engine, "/Docs/q.txt");
        auto keep = preparedRow(engine, "/Docs/keep.txt");
        return q && keep && q->status == PreparedUploadStatus::ready && keep->status == PreparedUploadStatus::ready;
    }));
    engine.gateway->drainForTesting();
    commander.cancelUpload("/Docs/q.txt", CancelUploadOptions::nonEmptyFiles());
    ASSERT_TRUE(waitUntil([&] { return !preparedRow(engine, "/Docs/q.txt"); }));
    engine.gateway->drainForTesting();
    commander.resumeUploads();
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/keep.txt"));
    engine.gateway->drainForTesting();
    EXPECT_EQ(engine.uploader->requestCount("/Docs/q.txt"), 0);
    EXPECT_EQ(engine.host->journal.count("started /Docs/q.txt"), 0u);
}

TEST(UploadEngine, RestartSendsTheStoredPreparedUploads)
{
    TemporaryFolder folder;
    auto repositories = std::make_shared<MemoryRepositoryGroup>();
    auto uploader = std::make_shared<FakeUploader>();
    std::weak_ptr<RecordingHost> firstHost;
    {
        EngineFixture first(folder.path(), chunkingConfiguration(), repositories, uploader);
        firstHost = first.host;
        uploader->holdRequests("/Docs/later.txt");
        first.write("/Docs/later.txt", "kept across a restart");
        ASSERT_TRUE(waitUntil([&] { return uploader->hasHeldRequest("/Docs/later.txt"); }));
        first.gateway->drainForTesting();
    }
    uploader->forgetHeldRequests();
    ASSERT_EQ(repositories->prepared->size(), 1u);
    // The held request's callbacks live in the uploader; once it goes too, nothing of the first domain is left.
    uploader.reset();
    EXPECT_TRUE(waitUntil([&] { return firstHost.expired(); }, std::chrono::seconds(5)));
    auto second = std::make_shared<FakeUploader>();
    EngineFixture engine(folder.path(), chunkingConfiguration(), repositories, second);
    EXPECT_TRUE(engine.host->journal.waitFor("created /Docs/later.txt"));
    engine.gateway->startUploading();
    ASSERT_TRUE(engine.host->journal.waitFor("done /Docs/later.txt"));
    EXPECT_EQ(second->stored("/Docs/later.txt")->contents, "kept across a restart");
}

// Two programs saved one file through temporary names of their own: the newer file was renamed over the
// name first and its version prepared, the older one renamed over it a moment later, then the daemon ended.
// The restart sends the path's versions in the order they were prepared, not by their files' dates: the
// cloud ends with the file renamed last.
TEST(UploadEngine, RestartSendsTheVersionsOfAPathInTheOrderTheyWerePrepared)
{
    TemporaryFolder folder;
    auto repositories = std::make_shared<MemoryRepositoryGroup>();
    const auto written = std::chrono::system_clock::now() - std::chrono::seconds(5);
    auto version = [&](const std::string& id, const std::string& contents, std::chrono::milliseconds later) {
        const auto versionPath = folder.path() / "UploadCache" / id / "b3.bin";
        writeFile(versionPath, contents);
        PreparedUpload row;
        row.id = id, row.cloudPath = "/Docs/b3.bin", row.versionPath = versionPath.string();
        row.attributes = FileAttributes{std::chrono::time_point_cast<Date::duration>(written + later),
                                        static_cast<std::int64_t>(contents.size()), kFileTypeRegular};
        row.status = PreparedUploadStatus::pending;
        return row;
    };
    // In the order prepared: the second save's version (its file written 6 ms after the first's), then
    // the first save's.
    ASSERT_TRUE(repositories->prepared->save(version("V-1", std::string(3'083, 's'), std::chrono::milliseconds(6))));
    ASSERT_TRUE(repositories->prepared->save(version("V-2", std::string(496'018, 'f'), std::chrono::milliseconds(0))));
    EngineFixture engine(folder.path(), nlohmann::json::object(), repositories);
    engine.gateway->startUploading();
    ASSERT_TRUE(waitUntil([&] { return engine.uploader->requestCount("/Docs/b3.bin") >= 2 && repositories->prepared->size() == 0; }));
    engine.gateway->drainForTesting();
    auto stored = engine.uploader->stored("/Docs/b3.bin");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->contents.size(), 496'018u) << "the version prepared first was sent last";
}

}  // namespace
}  // namespace upload
