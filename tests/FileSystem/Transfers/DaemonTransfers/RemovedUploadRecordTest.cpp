// The daemon's record of uploads in progress (the listing the drive lays over a folder) fed by the real
// upload engine: files written into a new folder and each removed as its upload starts leave no name
// behind, whatever the engine reports after the removal, and a file written again under a removed name
// shows and uploads.
#include <algorithm>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfersAdapters.h"
#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"
#include "tests/Upload/UploadTestSupport.h"

namespace {

using namespace upload;
using namespace upload::test;

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

struct Engine {
    explicit Engine(const fs::path& root)
        : cachePath(root / "Cache"), uploadCachePath(root / "UploadCache")
    {
        fs::create_directories(cachePath);
        fs::create_directories(uploadCachePath);
        UploadGatewayOptions options;
        options.readinessDelay = std::chrono::milliseconds(20);
        options.retryDelayScale = 0.01;
        options.presentationQueue = DispatchQueue::createSerial("test.presentation");
        gateway = std::make_unique<UploadGateway>(cachePath.string(), uploadCachePath.string(), repositories, provider, host, uploader,
                                                  std::make_shared<DigestChecksumCalculator>(), host, host, validation, validation, host,
                                                  config, fileManager, host, host, host, options);
        uploading = std::make_shared<DaemonFuseUploading>(*gateway, provider, cachePath, nullptr, nullptr);
    }
    ~Engine() { uploading->stop(); }
    // As the cloud file system hands a released file over.
    void handOver(const std::string& cloudPath, const std::string& contents)
    {
        writeFile(cachePath / cloudPath.substr(1), contents);
        uploading->uploadFileAtPath(cloudPath, {}, std::nullopt);
    }
    void write(const std::string& cloudPath, const std::string& contents)
    {
        writeFile(cachePath / cloudPath.substr(1), contents);
        gateway->commander().upload(cloudPath, std::nullopt, std::nullopt);
    }
    std::vector<std::string> listed(const std::string& folder)
    {
        auto names = provider->uploadsListingForPath(folder, "jo").names();
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path cachePath;
    fs::path uploadCachePath;
    std::shared_ptr<MemoryRepositoryGroup> repositories = std::make_shared<MemoryRepositoryGroup>();
    std::shared_ptr<FakeUploader> uploader = std::make_shared<FakeUploader>();
    std::shared_ptr<ConfigurationProvider> config = std::make_shared<ConfigurationProvider>(nlohmann::json::object());
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<DKUploadDataProvider> provider = std::make_shared<DKUploadDataProvider>(nullptr, nullptr);
    std::shared_ptr<AcceptingValidation> validation = std::make_shared<AcceptingValidation>();
    std::shared_ptr<RealFileManager> fileManager = std::make_shared<RealFileManager>();
    std::unique_ptr<UploadGateway> gateway;
    std::shared_ptr<DaemonFuseUploading> uploading;
};

}  // namespace

// The user's case: files written into a new folder, each removed as its request starts; the request then
// fails (its version file went with the removal) or is cancelled by it, in either order. None is listed
// once the engine settled, the folder's listing is empty, and nothing reached the service.
TEST(RemovedUploadRecord, FilesRemovedAsTheirRequestsStartAreNotListed)
{
    TemporaryFolder folder;
    Engine engine(folder.path());
    constexpr int kFiles = 12;
    for (int index = 0; index < kFiles; ++index) {
        const std::string path = "/Docs/sweep/f" + std::to_string(index);
        engine.uploader->holdRequests(path);
        engine.handOver(path, "x\n");
        ASSERT_TRUE(waitUntil([&] { return engine.uploader->hasHeldRequest(path); })) << path;
        // The request answers as the removal comes: a failure (the version file is gone) that reaches the
        // engine before, with or after the removal's stop.
        engine.uploader->failNext(path, 404);
        if (index % 2 == 0) {
            engine.gateway->commander().removeFile(path);
            engine.uploader->releaseRequests(path);
        } else {
            engine.uploader->releaseRequests(path);
            engine.uploading->removeUploadWithPath(path);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return engine.repositories->prepared->size() == 0; }));
    engine.gateway->drainForTesting();
    EXPECT_EQ(engine.listed("/Docs/sweep"), std::vector<std::string>{});
    for (int index = 0; index < kFiles; ++index)
        EXPECT_FALSE(engine.uploader->stored("/Docs/sweep/f" + std::to_string(index))) << index;

    // Written again under a removed name: listed while it uploads, and it arrives.
    engine.uploader->holdRequests("/Docs/sweep/f3");
    engine.handOver("/Docs/sweep/f3", "again");
    ASSERT_TRUE(waitUntil([&] { return engine.uploader->hasHeldRequest("/Docs/sweep/f3"); }));
    EXPECT_EQ(engine.listed("/Docs/sweep"), std::vector<std::string>{"f3"});
    engine.uploader->releaseRequests("/Docs/sweep/f3");
    ASSERT_TRUE(waitUntil([&] { return engine.uploader->stored("/Docs/sweep/f3").has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return engine.listed("/Docs/sweep").empty(); }));
    EXPECT_EQ(engine.uploader->stored("/Docs/sweep/f3")->contents, "again");
}
