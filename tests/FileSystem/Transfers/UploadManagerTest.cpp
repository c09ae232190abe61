// The upload engine's uploader in the daemon, against the fake cloud through the backend dispatcher:
// chunked uploads arrive whole with the chunk headers, regular uploads with their entry id, and paths
// with reserved characters are percent-encoded segment by segment.
#include <future>
#include <set>

#include <httplib.h>

#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"
#include "FileSystem/Transfers/Upload/ChunkedUploadRequest.h"
#include "FileSystem/Transfers/Upload/UploadManager.h"
#include "tests/FileSystem/Transfers/TransfersTestSupport.h"

using namespace transfers::test;

namespace {

constexpr const char* kLastModified = "Mon, 01 Jan 2024 00:00:00 GMT";

struct Reply {
    bool succeeded = false;
    nlohmann::json json;
    std::optional<upload::HttpResponse> response;
};

class UploadManagerTest : public DispatcherFixture {
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_manager = std::make_shared<UploadManager>(m_dispatcher, nullptr);
    }
    void TearDown() override
    {
        // The backend's idle connections close with it, before the server stops.
        m_manager.reset();
        DispatcherFixture::TearDown();
    }
    static Reply wait(std::shared_ptr<std::promise<Reply>> done)
    {
        auto future = done->get_future();
        if (future.wait_for(kWait) != std::future_status::ready)
            return {};
        return future.get();
    }
    Reply sendChunk(const upload::ChunkDTO& chunk, std::optional<std::string> entryId, const std::string& cloudPath,
                    std::optional<std::string> lastModified, std::optional<std::int64_t> size)
    {
        auto done = std::make_shared<std::promise<Reply>>();
        m_manager->upload(
            chunk, entryId, cloudPath, lastModified, size, nullptr,
            [done](const nlohmann::json& json, const std::optional<upload::HttpResponse>& response) {
                done->set_value({true, json, response});
            },
            [done](const Error&, const std::optional<upload::HttpResponse>& response) {
                done->set_value({false, nullptr, response});
            });
        return wait(done);
    }
    // A whole-file upload of the version file to the cloud path.
    Reply uploadWhole(const std::string& cloudPath, const std::filesystem::path& versionPath)
    {
        upload::FileDTO file;
        file.path = cloudPath;
        file.versionPath = versionPath.string();
        auto done = std::make_shared<std::promise<Reply>>();
        m_manager->upload(
            file, kLastModified, nullptr,
            [done](const nlohmann::json& json, const std::optional<upload::HttpResponse>& response) {
                done->set_value({true, json, response});
            },
            [done](const Error&, const std::optional<upload::HttpResponse>& response) { done->set_value({false, nullptr, response}); });
        return wait(done);
    }
    // A whole-file upload of the contents; the entry id the cloud answered, empty when it failed.
    std::string sendFile(const std::string& cloudPath, const std::string& content)
    {
        auto reply = uploadWhole(cloudPath, writeLocalFile("version-" + std::to_string(++m_versions), content));
        return reply.succeeded ? reply.json.value("entry_id", std::string()) : std::string();
    }
    upload::ChunkDTO chunkFile(std::int64_t number, const std::string& content, bool isLast,
                               std::optional<std::string> uploadId)
    {
        auto path = writeLocalFile("chunk-" + std::to_string(number), content);
        return {path.string(), number, DKFileChecksumCalculator::checksumForFileWithPath(path).value_or(""), isLast,
                std::move(uploadId)};
    }

    std::shared_ptr<UploadManager> m_manager;
    int m_versions = 0;
};

}  // namespace

TEST_F(UploadManagerTest, AChunkedUploadArrivesWholeWithTheChunkHeaders)
{
    std::vector<std::string> parts{std::string(70'000, 'a'), std::string(70'000, 'b'), "tail"};
    std::string whole = parts[0] + parts[1] + parts[2];
    auto first = chunkFile(1, parts[0], false, std::nullopt);
    auto reply = sendChunk(first, std::nullopt, "/Docs/big.bin", std::nullopt, static_cast<std::int64_t>(whole.size()));
    ASSERT_TRUE(reply.succeeded);
    ASSERT_TRUE(reply.response);
    EXPECT_EQ(reply.response->header("X-Orvane-Chunk-Sha512-Checksum"), first.checksum);
    auto uploadId = reply.response->header("X-Orvane-Upload-Id");
    ASSERT_TRUE(uploadId);
    ASSERT_TRUE(sendChunk(chunkFile(2, parts[1], false, uploadId), std::nullopt, "/Docs/big.bin", std::nullopt, std::nullopt)
                    .succeeded);
    auto last = sendChunk(chunkFile(3, parts[2], true, uploadId), "", "/Docs/big.bin", kLastModified, std::nullopt);
    ASSERT_TRUE(last.succeeded);
    EXPECT_EQ(cloudFile("Docs/big.bin"), whole);

    auto recorded = requestsTo("/api/v1/fs-content-chunked/Docs/big.bin");
    ASSERT_EQ(recorded.size(), 3u);
    const auto& one = recorded[0];
    EXPECT_EQ(one.method, "POST");
    EXPECT_EQ(one.header("X-Orvane-Chunk-Num"), "1");
    EXPECT_EQ(one.header("X-Orvane-Chunk-Upload-Size"), std::to_string(whole.size()));
    EXPECT_EQ(one.header("X-Orvane-Original-File-Plain-Size"), std::to_string(whole.size()));
    EXPECT_EQ(one.header("Accept"), "application/json, application/vnd.orvane.error+json;v=1");
    for (const char* absent : {"X-Orvane-Upload-Id", "X-Orvane-Last-Chunk", "Last-Modified", "X-Orvane-Previous-EntryId"})
        EXPECT_FALSE(one.header(absent)) << absent;
    const auto& three = recorded[2];
    EXPECT_EQ(three.header("X-Orvane-Chunk-Num"), "3");
    EXPECT_EQ(three.header("X-Orvane-Last-Chunk"), "true");
    EXPECT_EQ(three.header("X-Orvane-Upload-Id"), uploadId);
    EXPECT_EQ(three.header("Last-Modified"), kLastModified);
    // An empty previous entry id sends no such header; the sizes go with the first chunk only.
    EXPECT_FALSE(three.header("X-Orvane-Previous-EntryId"));
    EXPECT_FALSE(three.header("X-Orvane-Chunk-Upload-Size"));
}

// The cloud takes in chunks sent at once, in any order, each into its place, and shows the file only
// whole: until the last chunk the earlier version stays, and no folder listing shows a partial file.
TEST_F(UploadManagerTest, ChunksSentAtOnceLandInPlaceAndTheFileAppearsOnlyWhole)
{
    writeCloudFile("Docs/big.bin", "old version");
    auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir / "root/Docs"))
            found.insert(entry.path().filename().string());
        return found;
    };
    const auto before = names();
    std::vector<std::string> parts;
    for (char fill : {'a', 'b', 'c', 'd'})
        parts.push_back(std::string(50'000, fill));
    parts.push_back("end");
    std::string whole;
    for (const auto& part : parts)
        whole += part;
    auto first = sendChunk(chunkFile(1, parts[0], false, std::nullopt), std::nullopt, "/Docs/big.bin", std::nullopt,
                           static_cast<std::int64_t>(whole.size()));
    ASSERT_TRUE(first.succeeded && first.response);
    auto uploadId = first.response->header("X-Orvane-Upload-Id");
    ASSERT_TRUE(uploadId);

    // A chunk before the last must have chunk 1's size (the chunks would not join up otherwise).
    auto uneven = sendChunk(chunkFile(2, "short", false, uploadId), std::nullopt, "/Docs/big.bin", std::nullopt, std::nullopt);
    ASSERT_TRUE(uneven.response);
    EXPECT_EQ(uneven.response->statusCode, 400);

    // Chunks 4, 3 and 2 at once.
    std::vector<upload::ChunkDTO> middle{chunkFile(4, parts[3], false, uploadId), chunkFile(3, parts[2], false, uploadId),
                                         chunkFile(2, parts[1], false, uploadId)};
    std::vector<std::future<Reply>> sent;
    for (const auto& chunk : middle)
        sent.push_back(std::async(std::launch::async, [&, chunk] {
            return sendChunk(chunk, std::nullopt, "/Docs/big.bin", std::nullopt, std::nullopt);
        }));
    for (std::size_t index = 0; index < sent.size(); ++index) {
        auto reply = sent[index].get();
        ASSERT_TRUE(reply.succeeded && reply.response) << "chunk " << middle[index].number;
        EXPECT_EQ(reply.response->header("X-Orvane-Chunk-Sha512-Checksum"), middle[index].checksum);
    }
    EXPECT_EQ(cloudFile("Docs/big.bin"), "old version");
    EXPECT_EQ(names(), before);

    auto last = sendChunk(chunkFile(5, parts[4], true, uploadId), std::nullopt, "/Docs/big.bin", kLastModified, std::nullopt);
    ASSERT_TRUE(last.succeeded);
    EXPECT_EQ(cloudFile("Docs/big.bin"), whole);
    EXPECT_EQ(names(), before);
}

// The cloud answers every chunk with the SHA-512 of the bytes that arrived, whether the body came with its
// length (checksummed while it arrives, over several steps of the hashing) or without one (chunked
// transfer coding), and stores those bytes.
TEST_F(UploadManagerTest, AChunkIsAnsweredWithTheChecksumOfTheBytesThatArrived)
{
    struct Case {
        const char* name;
        std::size_t size;
        bool statesLength;
    };
    const Case cases[] = {{"with its length", (3 << 20) + 12345, true}, {"without a length", 300'000, false},
                          {"empty, with its length", 0, true}};
    httplib::Client client(m_cloud->baseURL());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string body(test.size, '\0');
        for (std::size_t index = 0; index < body.size(); ++index)
            body[index] = static_cast<char>((index * 7919 + index / 65536) % 256);
        const std::string path = std::string("/api/v1/fs-content-chunked/Docs/") + (test.statesLength ? "length" : "coded") +
                                 std::to_string(test.size) + ".bin";
        httplib::Headers headers{{"X-Orvane-Chunk-Num", "1"}, {"X-Orvane-Last-Chunk", "true"}};
        httplib::Result result = test.statesLength
                                     ? client.Post(path, headers, body, "application/octet-stream")
                                     : client.Post(path, headers,
                                                   [&](std::size_t offset, httplib::DataSink& sink) {
                                                       // In uneven pieces, then the end.
                                                       if (offset < body.size())
                                                           return sink.write(body.data() + offset, std::min<std::size_t>(body.size() - offset, 70'001));
                                                       sink.done();
                                                       return true;
                                                   },
                                                   "application/octet-stream");
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->status == 200 || result->status == 201) << result->status << " " << result->body;
        auto local = writeLocalFile("expected", body);
        EXPECT_EQ(result->get_header_value("X-Orvane-Chunk-Sha512-Checksum"),
                  DKFileChecksumCalculator::checksumForFileWithPath(local).value_or("none"));
        EXPECT_EQ(cloudFile(path.substr(std::string("/api/v1/fs-content-chunked/").size())), body);
    }
}

TEST_F(UploadManagerTest, ASingleChunkNewVersionCarriesSizesLastFlagAndPreviousEntry)
{
    ASSERT_TRUE(sendChunk(chunkFile(1, "v1", true, std::nullopt), std::nullopt, "/Docs/one.txt", kLastModified, 2).succeeded);
    auto created = requestsTo("/api/v1/fs-content-chunked/Docs/one.txt");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].header("X-Orvane-Last-Chunk"), "true");
    EXPECT_EQ(created[0].header("X-Orvane-Chunk-Upload-Size"), "2");

    // A new version names the entry it replaces; a stale entry id is refused by the cloud (the answer
    // reaches the engine with its status, which decides about the conflict).
    auto stale = sendChunk(chunkFile(1, "v2", true, std::nullopt), "no-such-entry", "/Docs/one.txt", kLastModified, 2);
    ASSERT_TRUE(stale.response);
    EXPECT_EQ(stale.response->statusCode, 409);
    EXPECT_EQ(cloudFile("Docs/one.txt"), "v1");
}

TEST_F(UploadManagerTest, ARegularUploadSendsTheVersionFile)
{
    auto reply = uploadWhole("/Docs/regular.txt", writeLocalFile("version", "regular contents"));
    ASSERT_TRUE(reply.succeeded);
    EXPECT_EQ(cloudFile("Docs/regular.txt"), "regular contents");
    auto recorded = requestsTo("/api/v1/fs-content/Docs/regular.txt");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].header("Last-Modified"), kLastModified);
    // An empty entry id (a new file) sends no previous entry.
    EXPECT_FALSE(recorded[0].header("X-Orvane-Previous-EntryId"));
}

TEST_F(UploadManagerTest, ReservedCharactersOfTheCloudPathArePercentEncodedPerSegment)
{
    std::filesystem::create_directories(m_dir / "root/Docs/a b#c");
    m_cloud->rescan();
    const std::string cloudPath = "/Docs/a b#c/x?y%z.txt";
    ChunkedUploadRequest request(std::nullopt, cloudPath, std::nullopt, 1, {"/tmp/none", 1, "c", true, std::nullopt});
    EXPECT_EQ(request.endpoint(), "/api/v1/fs-content-chunked" + cloudPath);
    EXPECT_EQ(request.path(), cloudPath);
    ASSERT_TRUE(sendChunk(chunkFile(1, "odd", true, std::nullopt), std::nullopt, cloudPath, kLastModified, 3).succeeded);
    auto recorded = requestsTo("/api/v1/fs-content-chunked" + cloudPath);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].target, "/api/v1/fs-content-chunked/Docs/a%20b%23c/x%3Fy%25z.txt");
    EXPECT_EQ(cloudFile("Docs/a b#c/x?y%z.txt"), "odd");
}

// The item an upload made under a path its file had left is deleted only while the cloud's item there is
// that upload's entry: a name another version took since, and a name with nothing, are left alone.
TEST_F(UploadManagerTest, AnUploadedItemIsRemovedOnlyWhileItIsThatEntry)
{
    const auto stray = sendFile("/Docs/stray.txt", "the edit");
    const auto replaced = sendFile("/Docs/kept.txt", "mine");
    ASSERT_FALSE(stray.empty());
    ASSERT_FALSE(replaced.empty());
    ASSERT_FALSE(sendFile("/Docs/kept.txt", "another user's").empty());
    m_manager->removeUploadedItem("/Docs/kept.txt", replaced);
    m_manager->removeUploadedItem("/Docs/none.txt", stray);
    auto deletes = [&] {
        std::size_t count = 0;
        for (const auto& request : m_cloud->requests())
            count += request.method == "DELETE";
        return count;
    };
    // Both were looked at (and refused) before the removal that goes through is asked for.
    EXPECT_TRUE(waitUntil([&] { return requestsTo("/rest/public/1.0/fsi").size() == 2; }));
    m_manager->removeUploadedItem("/Docs/stray.txt", stray);
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(m_dir / "root/Docs/stray.txt"); }));
    EXPECT_EQ(cloudFile("Docs/kept.txt"), "another user's");
    EXPECT_EQ(deletes(), 1u);
    EXPECT_EQ(requestsTo("/api/v1/fs/Docs/stray.txt").size(), 1u);
}

// A new file's upload a removal stopped once the service held its request whole: its folder counts as
// having it until the late answer came and the entry it names is deleted (a request that ends unanswered
// settles it too); other folders never do, and a wait for it is bounded.
TEST_F(UploadManagerTest, ARemovedUploadCountsInItsFolderUntilWhatItMadeIsDeleted)
{
    std::filesystem::create_directories(m_dir / "root/Docs/d");
    std::filesystem::create_directories(m_dir / "root/Other");
    m_cloud->rescan();
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered late" : "cut before an answer");
        const std::string path = answered ? "/Docs/d/late.txt" : "/Docs/d/cut.txt";
        fakecloud::Fault held;
        held.method = "POST", held.path = "/api/v1/fs-content" + path, held.hold = true;
        m_cloud->addFault(held);
        upload::FileDTO file;
        file.path = path;
        file.versionPath = writeLocalFile("removed-" + std::to_string(answered), "made after the removal").string();
        auto done = std::make_shared<std::promise<Reply>>();
        auto task = m_manager->upload(
            file, kLastModified, nullptr,
            [done](const nlohmann::json& json, const std::optional<upload::HttpResponse>& response) {
                done->set_value({true, json, response});
            },
            [done](const Error&, const std::optional<upload::HttpResponse>& response) { done->set_value({false, nullptr, response}); });
        ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait));
        EXPECT_FALSE(m_manager->hasRemovedUploads("/Docs"));  // not stopped by a removal yet
        task->cancelAwaitingAnswer();
        EXPECT_TRUE(m_manager->hasRemovedUploads("/Docs"));
        EXPECT_TRUE(m_manager->hasRemovedUploads("/docs/D"));
        EXPECT_FALSE(m_manager->hasRemovedUploads("/Other"));
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_FALSE(m_manager->waitForRemovedUploads("/Docs/d", std::chrono::milliseconds(300)));
        EXPECT_LT(std::chrono::steady_clock::now() - asked, kWait / 3);
        if (!answered) {
            task->cancel();  // the end of the program: the answer is no longer awaited
            auto reply = wait(done);
            EXPECT_FALSE(reply.succeeded);
            EXPECT_TRUE(m_manager->waitForRemovedUploads("/Docs", kWait));
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
            continue;
        }
        m_cloud->clearFaults();
        m_cloud->releaseHeldRequests();
        auto reply = wait(done);
        ASSERT_TRUE(reply.succeeded);
        const auto entryId = reply.json.value("entry_id", std::string());
        ASSERT_FALSE(entryId.empty());
        EXPECT_TRUE(std::filesystem::exists(m_dir / ("root" + path)));
        EXPECT_TRUE(m_manager->hasRemovedUploads("/Docs")) << "answered, and what it made is still there";
        m_manager->removeUploadedItem(path, entryId);
        EXPECT_TRUE(m_manager->waitForRemovedUploads("/Docs", kWait));
        EXPECT_FALSE(std::filesystem::exists(m_dir / ("root" + path)));
    }
}
