// The read manager's file-missing events: a read of a file the cloud no longer has (404 from the fake cloud)
// reaches the analytics facade as "FileMissingAnalyticsEvent" with the drive id, the cloud path, the entry
// id and count 1, once for the range read and once for the full download; other errors and good reads are
// not reported.
#include <chrono>
#include <mutex>
#include <thread>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"
#include "FileSystem/ReadPath/Download/DownloadChunkSizeSpecifier.h"
#include "FileSystem/ReadPath/Download/OVDownloadGatewayBuilder.h"
#include "tests/support/WaitFor.h"

namespace {

constexpr auto kWait = std::chrono::seconds(20);

class ReadManagerAnalyticsTest : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_storage->insertItem(FileSystemItem("/Docs", std::nullopt, "F", "0", FileSystemItemType::folder, ""), true));
        FileSystemItem item("/Docs/a.txt", std::nullopt, "E1", "F", FileSystemItemType::file, "owner");
        item.setSize(11);
        item.setModificationDate(1'700'000'000.0);
        ASSERT_TRUE(m_storage->insertItem(item, true));
        m_item = std::make_unique<FileSystemItem>(item);
        auto path = OVDownloadGatewayBuilder::downloadGateway(DownloadChunkSizeSpecifier::kChunkSize, std::make_shared<DownloadChunkSizeSpecifier>(), m_dir / ".Cache", m_backend, *m_storage, m_downloaded,
                                           [](const std::string&) { return false; });
        ASSERT_TRUE(path) << path.error().message;
        m_readPath = std::move(*path);
        m_readPath.readManager->setAnalytics(&m_analytics, "drive-7");
    }
    void TearDown() override
    {
        m_readPath = {};
        CloudFixture::TearDown();
    }
    std::vector<nlohmann::json> sent()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    // The shared poller with this file's longer time-out.
    static bool waitFor(const std::function<bool()>& predicate) { return ::waitFor(predicate, kWait); }

    std::unique_ptr<FileSystemItem> m_item;
    InMemoryDownloadedFilesDataProvider m_downloaded;
    std::mutex m_mutex;
    std::vector<nlohmann::json> m_sent;  // guarded by m_mutex: {"method", "params"}
    OVAnalytics m_analytics{[this](const std::string& method, const nlohmann::json& params) {
        std::lock_guard lock(m_mutex);
        m_sent.push_back({{"method", method}, {"params", params}});
    }};
    ReadPath m_readPath;
};

}  // namespace

TEST_F(ReadManagerAnalyticsTest, AFileTheCloudLostIsReportedOnceByTheRangeReadAndOnceByTheFullDownload)
{
    std::filesystem::remove(m_dir / "root/Docs/a.txt");
    m_cloud->rescan();
    auto bytes = m_readPath.readManager->readFileAtPath("/Docs/a.txt", *m_item, 0, 5);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().code, 404);
    ASSERT_TRUE(waitFor([&] { return sent().size() >= 2; }));
    ASSERT_TRUE(waitFor([&] { return !m_readPath.readManager->isFileBeingDownload("/Docs/a.txt"); }));
    auto events = sent();
    ASSERT_EQ(events.size(), 2u);
    for (const auto& event : events) {
        EXPECT_EQ(event["method"], "analytics_fireEvent");
        EXPECT_EQ(event["params"]["kind"], "FileMissingAnalyticsEvent");
        auto data = nlohmann::json::parse(event["params"]["data"].get<std::string>());
        EXPECT_EQ(data["driveID"], "drive-7");
        EXPECT_EQ(data["fileName"], "/Docs/a.txt");
        EXPECT_EQ(data["entryId"], "E1");
        EXPECT_EQ(data["count"], 1);
        EXPECT_EQ(data["name"], "requested_file_doesnt_exist");
    }
}

TEST_F(ReadManagerAnalyticsTest, GoodReadsAndOtherErrorsAreNotReported)
{
    auto bytes = m_readPath.readManager->readFileAtPath("/Docs/a.txt", *m_item, 0, 5);
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(*bytes, "hello");
    // The full download's completion has run once its record is stored.
    ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath("/Docs/a.txt").has_value(); }));
    EXPECT_TRUE(sent().empty());

    struct Case {
        int code;
        std::size_t events;
    };
    const std::vector<Case> cases = {{403, 0}, {500, 0}, {-1, 0}, {404, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto before = sent().size();
        m_readPath.readManager->reportErrorAsAnalyticsEvent(Error::make("com.orvane.networking", c.code, "failed"),
                                                            "/Docs/b.txt", "");
        EXPECT_EQ(sent().size() - before, c.events);
    }
    // An absent entry id goes out as an empty string.
    auto data = nlohmann::json::parse(sent().back()["params"]["data"].get<std::string>());
    EXPECT_EQ(data["entryId"], "");
    EXPECT_EQ(data["fileName"], "/Docs/b.txt");

    // Without a facade nothing is reported.
    m_readPath.readManager->setAnalytics(nullptr, "");
    m_readPath.readManager->reportErrorAsAnalyticsEvent(Error::make("com.orvane.networking", 404, "gone"), "/Docs/c.txt", "E3");
    EXPECT_EQ(sent().size(), 1u);
}
