// The download engine reading a file from the fake cloud through the daemon's ranged downloader, in the
// daemon's chunk size.
#include <unistd.h>

#include <fstream>
#include <future>
#include <random>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Download/ChunkedDownloader.h"
#include "FileSystem/ReadPath/Download/DownloadChunkSizeSpecifier.h"
#include "Modules/Download/Public/DownloadGateway.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/Modules/Networking/SparseFileChunkEngine.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/NoWholeFileDownloads.h"

using namespace std::chrono_literals;

namespace {
constexpr auto kWait = 20s;
constexpr std::int64_t kChunkSize = DownloadChunkSizeSpecifier::kChunkSize;
constexpr std::int64_t kFileSize = 1024 * 1024 + 1000;  // the last unit is cut short

// Each test gets its own folder, server and gateway, so chunks held by one test can't satisfy
// reads in another.
class ChunkedReadsFromTheCloud : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together make the folder unique among parallel runs; leftovers
        // under the same name are removed before use.
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-chunks-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "root");
        // The fixed seed gives the same file content on every run, so a failure can be repeated.
        std::mt19937 random(7);
        m_content.resize(kFileSize);
        for (auto& byte : m_content)
            byte = static_cast<char>(random());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server starts on the folder.
        std::ofstream(m_dir / "root/file.bin", std::ios::binary) << m_content;
        auto cloud = fakecloud::FakeCloud::start({m_dir / "root"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        auto configuration = std::make_shared<BackendConfiguration>(m_cloud->baseURL(), HeaderMap{}, BackendType::cloud);
        m_downloader = std::make_shared<ChunkedDownloader>(BackendFactory::backend(configuration, {}, nullptr));
        auto queue = DispatchQueue::createSerial("com.orvane.test.chunks");
        auto logger = std::make_shared<download::DownloadLoggerMock>();
        auto engine = std::make_shared<SparseFileChunkEngine>(m_dir / "chunks");
        // The factory lambda may run for several downloads, but every storage it makes shares the
        // one engine and serial queue.
        m_gateway = std::make_unique<download::DownloadGateway>(
            kChunkSize, std::make_shared<DownloadChunkSizeSpecifier>(),
            [engine, queue, logger](const download::ChunkedDownloadInfo&) {
                return std::make_shared<download::MergingChunkStorage>(engine, queue, logger);
            },
            m_downloader, std::make_shared<download::NoDownloadedFilesStorage>(), nullptr, std::make_shared<download::NoFileDownloader>(), logger);
    }

    void TearDown() override
    {
        // The client's idle connections close with its backend, before the server stops.
        m_gateway.reset();
        // The gateway holds a share of the downloader too, so the backend can only go once both
        // have been reset.
        m_downloader.reset();
        m_cloud.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Turns the gateway's callback into a blocking call: data becomes the value, anything else an
    // error, with a substitute error if the callback brings neither.
    Expected<std::string> read(std::int64_t offset, std::int64_t size)
    {
        std::promise<Expected<std::string>> done;
        m_gateway->download("/file.bin", "1", offset, size, download::Attributes(kFileSize, {}),
                            [&](std::optional<std::string> data, std::optional<Error> error) {
                                if (data)
                                    done.set_value(std::move(*data));
                                else
                                    done.set_value(makeUnexpected(error.value_or(Error::make("test", 0, "no data, no error"))));
                            });
        // Taking the future after the download has started is fine: a promise keeps its result
        // even if the callback has already run.
        auto future = done.get_future();
        if (future.wait_for(kWait) != std::future_status::ready)
            return makeUnexpected(Error::make("test", 0, "timed out"));
        return future.get();
    }

    std::filesystem::path m_dir;
    std::string m_content;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<ChunkedDownloader> m_downloader;
    std::unique_ptr<download::DownloadGateway> m_gateway;
};
}

TEST_F(ChunkedReadsFromTheCloud, RandomReadsReturnTheFileBytesAndCachedUnitsAreNotFetchedAgain)
{
    std::mt19937 random(11);
    for (int i = 0; i < 40; ++i) {
        std::int64_t offset = std::uniform_int_distribution<std::int64_t>(0, kFileSize - 1)(random);
        // Sizes go up to 204,800 bytes from any offset, so a read may run past the end; it must
        // then be clipped as substr clips the expected text.
        std::int64_t size = std::uniform_int_distribution<std::int64_t>(1, 200 * 1024)(random);
        auto data = read(offset, size);
        ASSERT_TRUE(data) << data.error().description();
        EXPECT_EQ(*data, m_content.substr(static_cast<size_t>(offset), static_cast<size_t>(size))) << offset << "+" << size;
    }
    // Every unit is now held: reading the whole file again asks the cloud nothing.
    m_cloud->clearRequests();
    // This read fetches whatever the forty random reads left out, so that every unit really is
    // held afterwards.
    auto whole = read(0, kFileSize);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, m_content);
    auto ranged = 0;
    for (const auto& request : m_cloud->requests())
        ranged += request.header("Range") ? 1 : 0;
    // The division rounds up, so the 1,000 bytes at the end count as a unit; the bound is one
    // ranged request per unit.
    EXPECT_LE(ranged, static_cast<int>((kFileSize + kChunkSize - 1) / kChunkSize));
    m_cloud->clearRequests();
    // Bytes 123 to 4,689 were all read before, so this must cause no request of any kind, ranged
    // or not.
    ASSERT_TRUE(read(123, 4567));
    EXPECT_TRUE(m_cloud->requests().empty());
}

TEST_F(ChunkedReadsFromTheCloud, TheLastShortUnitAndFailuresAreReportedFaithfully)
{
    // Asks for 100 bytes where 10 are left: the read succeeds with those 10 and is not an error.
    auto tail = read(kFileSize - 10, 100);
    ASSERT_TRUE(tail) << tail.error().description();
    EXPECT_EQ(*tail, m_content.substr(static_cast<size_t>(kFileSize - 10)));

    // A server error fails the read and caches nothing: the next read fetches again and succeeds.
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs-content/file.bin", .status = 500, .times = 1});
    // The fault covers a single request, so a failure here also shows that the 500 is not quietly
    // retried within the read.
    EXPECT_FALSE(read(0, 10));
    auto retried = read(0, 10);
    ASSERT_TRUE(retried) << retried.error().description();
    EXPECT_EQ(*retried, m_content.substr(0, 10));

    // A server that ignores Range beyond the start of the file is refused, not cached.
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs-content/file.bin", .ignoreRange = true, .times = 1});
    // The offset has to lie beyond the first unit: a whole-file reply starts at byte 0, so its
    // bytes would be wrong here, whereas at offset 0 they would match.
    EXPECT_FALSE(read(5 * kChunkSize, 10));
    auto fine = read(5 * kChunkSize, 10);
    ASSERT_TRUE(fine);
    // Correct bytes now prove that nothing of the refused reply was stored under this range.
    EXPECT_EQ(*fine, m_content.substr(static_cast<size_t>(5 * kChunkSize), 10));

    std::promise<Expected<std::string>> refused;
    // Goes to the downloader directly, past the gateway. An HTTP byte range includes both its ends
    // and can't express zero bytes, so the request is refused, and the callback must still be
    // called or the wait below never ends.
    m_downloader->download("/file.bin", "1", 0, 0, [&](Expected<std::string> result) { refused.set_value(std::move(result)); });
    EXPECT_FALSE(refused.get_future().get());
}
