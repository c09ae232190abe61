// The application's analytics end to end in one process, against the fake cloud over HTTP on 127.0.0.1:
// events fired through the facade reach the warehouse and local-read endpoints as batches (by the limit,
// at stop), survive a restart when the cloud is down, and failing sends neither hammer the service nor
// lose what a retry may deliver.
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "Platform/Identifiers/UUIDString.h"
#include "Services/AnalyticsService/Buckets/AnalyticsPaths.h"
#include "tests/Services/AnalyticsService/AnalyticsTestSupport.h"
#include "tests/support/StoppableRelay.h"

using namespace analyticstest;
using namespace std::chrono_literals;

namespace {

class AnalyticsDelivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto cloud = fakecloud::FakeCloud::start({.root = m_temporary.path() / "cloud"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_drives->set({makeDrive(kDriveA, "device-a", "ann"), makeDrive(kDriveB, "device-b", "bob")});
    }

    std::unique_ptr<AnalyticsWorld> world(std::string baseURL = {}, AnalyticsRouterSettings settings = {})
    {
        return std::make_unique<AnalyticsWorld>(events(), baseURL.empty() ? m_cloud->baseURL() : baseURL, m_drives, settings);
    }
    std::filesystem::path events() const { return m_temporary.path() / "data" / "events"; }
    std::vector<fakecloud::FakeCloud::AnalyticsBatch> batches(const std::string& endpoint) const
    {
        std::vector<fakecloud::FakeCloud::AnalyticsBatch> found;
        for (auto& batch : m_cloud->analyticsBatches())
            if (batch.endpoint == endpoint)
                found.push_back(batch);
        return found;
    }
    std::size_t archiveCount() const
    {
        std::size_t count = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(AnalyticsPaths::bucketsFolder(events()), ignored))
            count += entry.path().extension() == ".archive";
        return count;
    }

    TemporaryFolder m_temporary{"orvane-analytics"};
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<FixedDrives> m_drives = std::make_shared<FixedDrives>();
};

TEST_F(AnalyticsDelivery, HundredEntriesSendOneWarehouseBatchWithTheExtendedParameters)
{
    auto analytics = world();
    analytics->analytics().fireAppStartupEvent(std::make_shared<AppStartupAnalyticsEvent>());
    analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/f0"));
    // A repeat of a file merges: it adds no entry.
    analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/f0"));
    for (int file = 1; file < 98; ++file)
        analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/f" + std::to_string(file)));
    analytics->settle();
    EXPECT_TRUE(m_cloud->analyticsBatches().empty());  // 99 entries
    analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/f98"));
    ASSERT_TRUE(m_cloud->waitForAnalyticsBatches(1, 10s));
    analytics->settle();
    auto sent = batches("events");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].deviceId, "device-a");
    EXPECT_EQ(sent[0].body["product"], "OVD");
    const auto& records = sent[0].body["events"];
    ASSERT_EQ(records.size(), 100u);
    std::size_t startups = 0;
    for (const auto& record : records) {
        const auto& properties = record["properties"];
        EXPECT_EQ(properties["os"], "Linux");
        EXPECT_EQ(properties["machine_name"], "box");
        EXPECT_EQ(properties["username"], "ann");
        EXPECT_EQ(properties["orvane_domain"], "https://acme.example.invalid");
        EXPECT_EQ(record["event_datetime"].get<std::string>().size(), 23u);  // yyyy-MM-ddTHH:mm:ss.SSS
        if (record["event"] == "startup_time") {
            ++startups;
            EXPECT_FALSE(properties.contains("connected_host"));  // a general event has no drive of its own
        } else {
            EXPECT_EQ(record["module"], "DownloadFileTask");
            EXPECT_EQ(properties["connected_host"], "acme.example.invalid");
            EXPECT_EQ(properties["connected_host_type"], "cloud");
            if (properties["file_name"] == "/f0") {
                EXPECT_EQ(properties["count"], 2);
            }
        }
    }
    EXPECT_EQ(startups, 1u);
}

TEST_F(AnalyticsDelivery, LocalReadsGoOutMergedAtStopAndTheStartupEventReachesEveryDrive)
{
    auto analytics = world();
    auto now = std::chrono::system_clock::now();
    analytics->analytics().fireAppStartupEvent(std::make_shared<AppStartupAnalyticsEvent>());
    analytics->analytics().fire(localRead(kDriveA, "/a.txt", "cat", now));
    analytics->analytics().fire(localRead(kDriveA, "/a.txt", "cat", now + 5s));
    analytics->analytics().fire(localRead(kDriveA, "/a.txt", "cat", now - 5s));
    analytics->analytics().fire(localRead(kDriveA, "/a.txt", "less", now));
    analytics->analytics().stop();

    auto local = batches("logLocalDownloadEvents");
    ASSERT_EQ(local.size(), 1u);
    ASSERT_EQ(local[0].body.size(), 2u);
    std::map<std::string, nlohmann::json> byApp;
    for (const auto& record : local[0].body)
        byApp[record["systemProcessName"].get<std::string>()] = record;
    EXPECT_EQ(byApp["cat"]["count"], 3);
    EXPECT_EQ(byApp["cat"]["eventTimestamp"], analyticsUnixSeconds(now - 5s));
    EXPECT_EQ(byApp["cat"]["username"], "ann@acme");
    EXPECT_EQ(byApp["cat"]["clientId"], "device-a");
    EXPECT_EQ(byApp["less"]["count"], 1);

    std::set<std::string> devices;
    for (const auto& batch : batches("events"))
        for (const auto& record : batch.body["events"])
            if (record["event"] == "startup_time")
                devices.insert(batch.deviceId);
    EXPECT_EQ(devices, (std::set<std::string>{"device-a", "device-b"}));
    EXPECT_FALSE(std::filesystem::exists(AnalyticsPaths::registryFile(events())));
}

TEST_F(AnalyticsDelivery, EventsKeptWhileTheCloudIsDownGoOutAfterTheNextStart)
{
    {
        // A closed port: every send fails.
        auto analytics = world("http://127.0.0.1:1");
        for (int file = 0; file < 3; ++file)
            analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/down" + std::to_string(file)));
        analytics->analytics().fire(localRead(kDriveB, "/b.txt", "cat", std::chrono::system_clock::now()));
        analytics->analytics().stop();
    }
    EXPECT_TRUE(std::filesystem::exists(AnalyticsPaths::registryFile(events())));
    EXPECT_EQ(archiveCount(), 2u);
    EXPECT_TRUE(m_cloud->analyticsBatches().empty());

    auto analytics = world();
    analytics->analytics().start();
    EXPECT_FALSE(std::filesystem::exists(AnalyticsPaths::registryFile(events())));
    analytics->analytics().stop();
    auto warehouse = batches("events");
    ASSERT_EQ(warehouse.size(), 1u);
    ASSERT_EQ(warehouse[0].body["events"].size(), 3u);
    // Stored by two stops (the facade's and its router's last), loaded once.
    for (const auto& record : warehouse[0].body["events"])
        EXPECT_EQ(record["properties"]["count"], 1);
    ASSERT_EQ(batches("logLocalDownloadEvents").size(), 1u);
    EXPECT_EQ(archiveCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(AnalyticsPaths::registryFile(events())));
}

// A quit while the service takes connections but answers nothing (stopped, or a network that went away
// under it): the stop does not wait the requests' time-out. Its sends are cut off at the stop's limit and
// what they carried is stored once; the next start sends each event once.
TEST_F(AnalyticsDelivery, AStopWhileTheServiceDoesNotAnswerIsCutOffAndTheNextStartSendsEachEventOnce)
{
    constexpr auto kRequestTimeout = 60s;  // the analytics requests' own, which the stop would wait
    auto relay = StoppableRelay::start(m_cloud->port());
    ASSERT_TRUE(relay);
    {
        auto analytics = world("http://127.0.0.1:" + std::to_string(relay->port()));
        for (int file = 0; file < 3; ++file)
            analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/stalled" + std::to_string(file)));
        analytics->analytics().fire(localRead(kDriveB, "/b.txt", "cat", std::chrono::system_clock::now()));
        analytics->settle();
        relay->stop();
        auto started = std::chrono::steady_clock::now();
        analytics->analytics().stop();
        auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, kRequestTimeout / 3) << "the stop waited for the service";
        EXPECT_NE(analytics->log().text().find("Stopping analytics - sending cut off"), std::string::npos);
    }
    // The stalled requests never reach the service: their connections go with the relay, unanswered.
    relay.reset();
    EXPECT_TRUE(m_cloud->analyticsBatches().empty());
    EXPECT_TRUE(std::filesystem::exists(AnalyticsPaths::registryFile(events())));
    EXPECT_EQ(archiveCount(), 2u);

    auto analytics = world();
    analytics->analytics().start();
    analytics->analytics().stop();
    auto warehouse = batches("events");
    ASSERT_EQ(warehouse.size(), 1u);
    std::multiset<std::string> files;
    for (const auto& record : warehouse[0].body["events"]) {
        files.insert(record["properties"]["file_name"].get<std::string>());
        EXPECT_EQ(record["properties"]["count"], 1) << record;
    }
    EXPECT_EQ(files, (std::multiset<std::string>{"/stalled0", "/stalled1", "/stalled2"}));
    auto local = batches("logLocalDownloadEvents");
    ASSERT_EQ(local.size(), 1u);
    ASSERT_EQ(local[0].body.size(), 1u);
    EXPECT_EQ(local[0].body[0]["count"], 1);
    EXPECT_EQ(archiveCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(AnalyticsPaths::registryFile(events())));
}

// The end after the display's loss has a bound of its own: its stop cuts the sends off by the time it
// gives, long before the sending limit, and stores what they carried for the next start.
TEST_F(AnalyticsDelivery, AStopWithAnEndOfItsOwnCutsTheSendsOffThen)
{
    constexpr auto kSendingLimit = 60s;  // what the stop's sends would wait for an answer
    auto relay = StoppableRelay::start(m_cloud->port());
    ASSERT_TRUE(relay);
    {
        AnalyticsRouterSettings settings;
        settings.stopSendingLimit = kSendingLimit;
        auto analytics = world("http://127.0.0.1:" + std::to_string(relay->port()), settings);
        analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/stalled"));
        analytics->settle();
        relay->stop();
        auto started = std::chrono::steady_clock::now();
        analytics->analytics().stop(started + 200ms);
        auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, kSendingLimit / 3) << "the stop waited for its sending limit";
        EXPECT_NE(analytics->log().text().find("Stopping analytics - sending cut off"), std::string::npos);
    }
    relay.reset();
    EXPECT_TRUE(m_cloud->analyticsBatches().empty());
    EXPECT_EQ(archiveCount(), 1u);

    auto analytics = world();
    analytics->analytics().start();
    analytics->analytics().stop();
    auto warehouse = batches("events");
    ASSERT_EQ(warehouse.size(), 1u);
    ASSERT_EQ(warehouse[0].body["events"].size(), 1u);
    EXPECT_EQ(warehouse[0].body["events"][0]["properties"]["file_name"], "/stalled");
}

TEST_F(AnalyticsDelivery, ATornArchiveWriteLeavesTheOldArchiveReadable)
{
    {
        auto analytics = world("http://127.0.0.1:1");
        analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/kept"));
        analytics->analytics().stop();
    }
    // What a write cut off by a crash leaves: a partial temporary file beside the archive.
    auto archive = AnalyticsPaths::archiveFile(events(), BucketId::perDrive(kDriveA));
    ASSERT_TRUE(std::filesystem::exists(archive));
    std::ofstream(archive.parent_path() / ("." + archive.filename().string() + ".tmp.AbCdEf")) << "bplist00\x01";

    auto analytics = world();
    analytics->analytics().start();
    analytics->analytics().stop();
    auto warehouse = batches("events");
    ASSERT_EQ(warehouse.size(), 1u);
    ASSERT_EQ(warehouse[0].body["events"].size(), 1u);
    EXPECT_EQ(warehouse[0].body["events"][0]["properties"]["file_name"], "/kept");
}

TEST_F(AnalyticsDelivery, AFailingServiceGetsAtMostTwoSendsPerBucketAMinute)
{
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/device/device-a/events", .status = 503});
    auto analytics = world();
    for (int file = 0; file < 1100; ++file)
        analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/busy" + std::to_string(file)));
    analytics->settle();
    // Every send of this bucket ran on its queue, which settle() has drained. A send posts each sub-bucket
    // the bucket holds by then (one request each, how many depends on how far the appends got), and a later
    // send posts the same sub-buckets again: each sub-bucket, known by its first event, went at most twice,
    // however many of the 1,000 events after the 100th reached the full bucket.
    auto requests = m_cloud->requestsTo("/rest/public/1.0/device/device-a/events", "POST");
    EXPECT_GE(requests.size(), 1u);
    std::map<std::string, int> sendsOfSubBucket;
    for (const auto& request : requests) {
        auto body = nlohmann::json::parse(request.body, nullptr, false);
        ASSERT_TRUE(body.is_object() && body["events"].is_array() && !body["events"].empty()) << request.body;
        ++sendsOfSubBucket[body["events"][0].dump()];
    }
    for (const auto& [firstEvent, sends] : sendsOfSubBucket)
        EXPECT_LE(sends, 2) << firstEvent;
    // Far fewer requests than events: never one per event once the bucket was full.
    EXPECT_LE(requests.size(), 2 * (1100 / 100 + 1));
}

struct RejectionCase {
    int status;
    bool resentAtStop;
};

class AnalyticsRejection : public AnalyticsDelivery, public ::testing::WithParamInterface<RejectionCase> {};

TEST_P(AnalyticsRejection, AClientErrorDropsTheBatchUnlessItMayPassLater)
{
    auto [status, resentAtStop] = GetParam();
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/device/device-a/events", .status = status, .times = 1});
    auto analytics = world();
    for (int file = 0; file < 100; ++file)
        analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/r" + std::to_string(file)));
    ASSERT_TRUE(waitFor([&] { return m_cloud->requestsTo("/rest/public/1.0/device/device-a/events").size() >= 1; }));
    analytics->settle();
    analytics->analytics().stop();
    auto warehouse = batches("events");
    if (resentAtStop) {
        ASSERT_EQ(warehouse.size(), 1u);
        EXPECT_EQ(warehouse[0].body["events"].size(), 100u);
    } else {
        EXPECT_TRUE(warehouse.empty());
        EXPECT_NE(analytics->log().text().find("\"status\":" + std::to_string(status)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, AnalyticsRejection,
                         ::testing::Values(RejectionCase{404, false}, RejectionCase{400, false}, RejectionCase{401, true},
                                           RejectionCase{429, true}, RejectionCase{503, true}));

TEST_F(AnalyticsDelivery, FlushSendsTheDrivesBucketsAndForgetsThem)
{
    auto analytics = world("http://127.0.0.1:1");
    analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/gone"));
    analytics->analytics().fireFileMissingEvent(fileMissing(kDriveB, "/stays"));
    analytics->analytics().flushWithDriveId(kDriveA);
    auto buckets = analytics->analytics().router()->bigQueryPipeline()->buckets();
    ASSERT_EQ(buckets.size(), 1u);
    EXPECT_EQ(buckets[0]->bucketId(), BucketId::perDrive(kDriveB));
}

TEST_F(AnalyticsDelivery, AnArchiveKeepsTheNewestEventsThatFitAndALargerOneIsNotRead)
{
    AnalyticsRouterSettings small;
    small.maxArchiveBytes = 8 * 1024;
    {
        auto analytics = world("http://127.0.0.1:1", small);
        for (int file = 0; file < 60; ++file)
            analytics->analytics().fireFileMissingEvent(fileMissing(kDriveA, "/big" + std::to_string(file)));
        analytics->analytics().stop();
        EXPECT_NE(analytics->log().text().find("oldest events left out"), std::string::npos);
    }
    auto archive = AnalyticsPaths::archiveFile(events(), BucketId::perDrive(kDriveA));
    ASSERT_TRUE(std::filesystem::exists(archive));
    EXPECT_LE(std::filesystem::file_size(archive), small.maxArchiveBytes);
    {
        // A start that allows less than the file holds does not read it.
        AnalyticsRouterSettings smaller;
        smaller.maxArchiveBytes = 1024;
        auto analytics = world({}, smaller);
        analytics->analytics().start();
        analytics->settle();
        EXPECT_NE(analytics->log().text().find("Loading bucket from persistent storage failed"), std::string::npos);
    }
    // The registry was cleared by that start: list the bucket again and read it with the limit it was written with.
    AnalyticsBucketRegistry registry(events());
    registry.add(BucketId::perDrive(kDriveA));
    ASSERT_TRUE(registry.save());
    auto analytics = world({}, small);
    analytics->analytics().start();
    analytics->analytics().stop();
    auto warehouse = batches("events");
    ASSERT_EQ(warehouse.size(), 1u);
    std::set<std::string> files;
    for (const auto& record : warehouse[0].body["events"])
        files.insert(record["properties"]["file_name"].get<std::string>());
    EXPECT_LT(files.size(), 60u);
    EXPECT_TRUE(files.contains("/big59"));
    EXPECT_FALSE(files.contains("/big0"));
}

TEST_F(AnalyticsDelivery, APipelineHoldsAtMost64Buckets)
{
    std::vector<std::shared_ptr<const Drive>> drives;
    for (int index = 0; index < 65; ++index)
        drives.push_back(makeDrive(makeUUIDString(), "device-" + std::to_string(index), "user"));
    m_drives->set(drives);
    auto analytics = world("http://127.0.0.1:1");
    analytics->analytics().fireAppStartupEvent(std::make_shared<AppStartupAnalyticsEvent>());
    EXPECT_EQ(analytics->analytics().router()->bigQueryPipeline()->buckets().size(), 64u);
    EXPECT_NE(analytics->log().text().find("Too many analytics buckets"), std::string::npos);
}

}  // namespace
