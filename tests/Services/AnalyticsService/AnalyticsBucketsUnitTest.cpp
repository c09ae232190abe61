// Buckets, the registry and the IPC service without a network: the cap, the sub-bucket fill and merge
// rules, the registry's older form, and what the IPC service refuses before anything reaches a bucket.
#include <fstream>

#include <gtest/gtest.h>

#include "Platform/PropertyList/PropertyList.h"
#include "Services/AnalyticsService/Buckets/AnalyticsPaths.h"
#include "Services/AnalyticsService/OVAnalyticsService.h"
#include "tests/Services/AnalyticsService/AnalyticsTestSupport.h"

using namespace analyticstest;

namespace {

std::unique_ptr<AnalyticsBucketStorage> storage(const std::filesystem::path& folder)
{
    return std::make_unique<AnalyticsBucketStorage>(BucketId::perDrive(kDriveA), folder);
}

TEST(AnalyticsBucket, AtTheCapOneLimitEventTakesTheArrivingEventsPlace)
{
    TemporaryFolder folder;
    auto bucket = AnalyticsBucket::create(storage(folder.path()), 3);
    for (int file = 0; file < 5; ++file)
        bucket->append(fileMissing(kDriveA, "/cap" + std::to_string(file)));
    std::vector<std::shared_ptr<AnalyticsEvent>> events;
    bucket->perform([&](AnalyticsBucketStorage& held) { events = held.events(); });
    bucket->waitUntilIdle();
    ASSERT_EQ(events.size(), 4u);
    std::size_t limits = 0;
    for (const auto& event : events)
        limits += event->kind() == std::string(EventLimitReachedAnalyticsEvent::kKind);
    EXPECT_EQ(limits, 1u);
}

TEST(AnalyticsBucketStorage, FillsSubBucketsInOrderAndMergesOnlyInsideOne)
{
    TemporaryFolder folder;
    auto held = storage(folder.path());
    for (int file = 0; file < 100; ++file)
        held->append(fileMissing(kDriveA, "/s" + std::to_string(file)));
    EXPECT_EQ(held->subBucketCount(), 1u);
    held->append(fileMissing(kDriveA, "/s0"));  // its key sits in the full first sub-bucket
    EXPECT_EQ(held->subBucketCount(), 2u);
    EXPECT_EQ(held->count(), 101u);
    held->append(fileMissing(kDriveA, "/s0"));  // merges in the second one
    EXPECT_EQ(held->count(), 101u);
    held->clearSubBucket(0);
    EXPECT_EQ(held->count(), 1u);
    held->append(fileMissing(kDriveA, "/after"));  // the emptied first sub-bucket takes it
    EXPECT_EQ(held->subBucket(0).entryCount(), 1u);
    EXPECT_EQ(held->count(), 2u);
}

TEST(AnalyticsBucketRegistry, ReadsTheOlderFormAndDropsIdsThatNameNoDrive)
{
    TemporaryFolder folder;
    auto events = folder.path() / "events";
    std::filesystem::create_directories(AnalyticsPaths::bucketsFolder(events));
    std::ofstream(AnalyticsPaths::legacyGeneralArchiveFile(events)) << "old";
    nlohmann::json legacy = nlohmann::json::array({{{"base", "perDrive"}, {"driveId", kDriveA}},
                                                   {{"base", "general"}, {"driveId", "ignored"}},
                                                   {{"base", "localEvent"}, {"driveId", kDriveA}},
                                                   {{"base", "perDrive"}, {"driveId", "../../x"}}});
    ASSERT_TRUE(PropertyList::writeFile(AnalyticsPaths::registryFile(events), legacy, PropertyList::Format::binary));
    AnalyticsBucketRegistry registry(events);
    ASSERT_TRUE(registry.load());
    EXPECT_EQ(registry.bucketsIds(), (std::vector<BucketId>{BucketId::perDrive(kDriveA), BucketId::localEvent(kDriveA)}));
    EXPECT_FALSE(std::filesystem::exists(AnalyticsPaths::legacyGeneralArchiveFile(events)));
    ASSERT_TRUE(registry.clear());
    EXPECT_FALSE(std::filesystem::exists(AnalyticsPaths::registryFile(events)));
    EXPECT_TRUE(registry.save());  // nothing listed: nothing written
    EXPECT_FALSE(std::filesystem::exists(AnalyticsPaths::registryFile(events)));
}

class AnalyticsServiceCalls : public ::testing::Test {
protected:
    void SetUp() override { m_drives->set({makeDrive(kDriveA, "device-a", "ann")}); }
    nlohmann::json call(const std::string& method, const nlohmann::json& params)
    {
        std::optional<Error> error;
        auto reply = m_service.didReceiveCall(method, params, error);
        EXPECT_FALSE(error);
        return reply.value_or(nullptr);
    }
    std::size_t bucketCount() { return m_world.analytics().router()->bigQueryPipeline()->buckets().size(); }
    bool anyFile() const
    {
        std::error_code ignored;
        return std::filesystem::exists(m_folder.path() / "events" / "buckets", ignored) &&
               !std::filesystem::is_empty(m_folder.path() / "events" / "buckets", ignored);
    }

    TemporaryFolder m_folder;
    std::shared_ptr<FixedDrives> m_drives = std::make_shared<FixedDrives>();
    AnalyticsWorld m_world{m_folder.path() / "events", "http://127.0.0.1:1", m_drives};
    OVAnalyticsService m_service{nullptr, &m_world.analytics()};
};

TEST_F(AnalyticsServiceCalls, BadDescriptorsAreAnsweredOkAndFileNothing)
{
    auto missing = [](const std::string& driveId, std::size_t padding) {
        auto event = FileMissingAnalyticsEvent::make(driveId, std::string(padding, 'p'), "e", 1);
        return nlohmann::json{{"kind", "FileMissingAnalyticsEvent"}, {"data", event.encoded().dump()}};
    };
    for (const auto& params : {missing("../../x", 1), missing("/etc", 1), missing(kDriveA, 2 * 1024 * 1024),
                               nlohmann::json{{"kind", "NoSuchAnalyticsEvent"}, {"data", "{}"}}, nlohmann::json(nullptr),
                               nlohmann::json{{"kind", "FileMissingAnalyticsEvent"}, {"data", "{not json"}}})
        EXPECT_EQ(call("analytics_fireEvent", params), (nlohmann::json{{"status", "ok"}}));
    m_world.analytics().stop();
    EXPECT_EQ(bucketCount(), 0u);
    EXPECT_FALSE(anyFile());
    EXPECT_EQ(call("analytics_somethingElse", {}), (nlohmann::json{{"status", "error"}}));
}

TEST_F(AnalyticsServiceCalls, ADaemonsEventReachesItsDrivesBucketWithTheExtendedParameters)
{
    auto event = FileMissingAnalyticsEvent::make(kDriveA, "/x", "e", 1);
    event.additionalParams = {{"os", "spoofed"}};
    EXPECT_EQ(call("analytics_fireEvent", {{"kind", "FileMissingAnalyticsEvent"}, {"data", event.encoded().dump()}}),
              (nlohmann::json{{"status", "ok"}}));
    ASSERT_EQ(bucketCount(), 1u);
    auto bucket = m_world.analytics().router()->bigQueryPipeline()->buckets()[0];
    std::vector<std::shared_ptr<AnalyticsEvent>> held;
    bucket->perform([&](AnalyticsBucketStorage& storage) { held = storage.events(); });
    bucket->waitUntilIdle();
    ASSERT_EQ(held.size(), 1u);
    const auto& params = dynamic_cast<const BigQueryAnalyticsEvent&>(*held[0]).additionalParameters();
    EXPECT_EQ(params.at("os"), "Linux");
    EXPECT_EQ(params.at("username"), "ann");
    EXPECT_EQ(params.at("connected_host_type"), "cloud");
}

}  // namespace
