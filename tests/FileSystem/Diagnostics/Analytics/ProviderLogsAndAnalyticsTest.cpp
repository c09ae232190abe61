// The listing and attributes providers built by their factories write their lines to their own rotated
// files in the drive's diagnostic logs folder, each only to its own; and the listing provider feeds the
// network analytics with the duration of every listing the cloud answered.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/Dispatch/MainQueue.h"
#include "FileSystem/Metadata/Providers/DKAttributesDataProviderFactory.h"
#include "FileSystem/Metadata/Providers/DKListingDataProviderFactory.h"
#include "tests/FileSystem/Diagnostics/Analytics/ManualNetworkAnalyticsScheduler.h"
#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Raises the process-wide level for the test's lines and puts it back.
class LevelScope {
public:
    explicit LevelScope(int level) : m_previous(DKLogger::globalLogLevel()) { DKLogger::setGlobalLogLevel(level); }
    ~LevelScope() { DKLogger::setGlobalLogLevel(m_previous); }

private:
    int m_previous;
};

TEST_F(CloudFixture, ProvidersWriteTheirOwnLogFilesInTheDiagnosticFolder)
{
    LevelScope level(DKLoggerLevelVerbose);
    auto configuration = std::make_shared<DKDiagnosticLoggingConfiguration>(m_dir / "Logs", "DRIVE-1");
    auto folder = m_dir / "Logs" / "diagnostic" / "DRIVE-1";
    OVAnalytics facade([](const std::string&, const nlohmann::json&) {});
    DKListingNetworkAnalytics::Dependencies analytics;
    analytics.analytics = &facade;
    analytics.scheduler = std::make_shared<ManualNetworkAnalyticsScheduler>(std::chrono::system_clock::now());
    auto listing = DKListingDataProviderFactory::listingDataProvider(
        DKListingDataProvider::Dependencies{*m_api, *m_storage, "user", "/", nullptr, nullptr, nullptr, {}},
        std::move(analytics), configuration);
    auto attributes = DKAttributesDataProviderFactory::attributesDataProvider(*m_storage, m_dir / "cache", {}, configuration);

    std::optional<Error> error;
    ASSERT_TRUE(listing->contentsOfDirectoryAtPath("/Docs", error));
    FileSystemItemAttributes change;
    change.size = 3;
    EXPECT_FALSE(attributes->setAttributes(change, "/Docs/nowhere.txt"));  // no local copy, not stored

    auto listingLog = folder / "listingDataProvider.log";
    auto attributesLog = folder / "attributesProvider.log";
    ASSERT_TRUE(waitFor([&] { return readFile(listingLog).find("Loaded listing") != std::string::npos; }))
        << readFile(listingLog);
    // The log is written on its own queue: the failure's line comes after the call's.
    ASSERT_TRUE(waitFor([&] { return readFile(attributesLog).find("Set attributes failed") != std::string::npos; }))
        << readFile(attributesLog);
    auto listingText = readFile(listingLog);
    auto attributesText = readFile(attributesLog);
    EXPECT_NE(listingText.find("Loading listing: path = /Docs"), std::string::npos) << listingText;
    EXPECT_NE(attributesText.find("Set attributes failed"), std::string::npos) << attributesText;
    EXPECT_EQ(listingText.find("attributes"), std::string::npos) << listingText;
    EXPECT_EQ(attributesText.find("listing"), std::string::npos) << attributesText;
}

TEST_F(CloudFixture, ListingsAnsweredByTheCloudFeedTheNetworkAnalytics)
{
    // Every reading of the provider's clock moves it 11 s on: each cloud call takes 11000 ms, and the
    // 10-second memory cache never answers.
    auto clock = std::make_shared<std::atomic<std::int64_t>>(0);
    auto now = [clock] {
        return std::chrono::steady_clock::time_point(std::chrono::seconds(clock->fetch_add(11) + 11));
    };
    std::vector<nlohmann::json> sent;
    OVAnalytics facade([&](const std::string&, const nlohmann::json& params) { sent.push_back(params); });
    auto scheduler = std::make_shared<ManualNetworkAnalyticsScheduler>(std::chrono::system_clock::now());
    DKListingNetworkAnalytics::Dependencies dependencies;
    dependencies.analytics = &facade;
    dependencies.scheduler = scheduler;
    dependencies.now = [scheduler] { return scheduler->now(); };
    auto analytics = DKListingNetworkAnalytics::create(dependencies);
    DKListingDataProvider provider(DKListingDataProvider::Dependencies{
        *m_api, *m_storage, "user", "/", nullptr, nullptr, nullptr, now, nullptr, analytics});

    std::optional<Error> error;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/Docs", error));  // 200, then 304 with the ETag
    EXPECT_EQ(analytics->data().totalWarningCount, 6);
    EXPECT_EQ(analytics->data().totalListingCount, 6);
    EXPECT_TRUE(analytics->isNetworkUnstable());

    // A listing the cloud refused (a folder it does not have) is not analysed.
    provider.contentsOfDirectoryAtPath("/Missing", error);
    EXPECT_EQ(analytics->data().totalListingCount, 6);
    scheduler->advance(10min);
    EXPECT_FALSE(analytics->isNetworkUnstable());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["kind"], "NetworkAnalyticsEvent");
}

TEST_F(CloudFixture, ListingTimingsAreReportedAsAPerformanceEventAndStartAgain)
{
    std::vector<nlohmann::json> sent;
    OVAnalytics facade([&](const std::string&, const nlohmann::json& params) { sent.push_back(params); });
    DKListingDataProvider provider(DKListingDataProvider::Dependencies{
        *m_api, *m_storage, "user", "/", nullptr, nullptr, nullptr, {}, nullptr, nullptr, &facade, "DRIVE-1"});
    std::optional<Error> error;
    ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/Docs", error));
    ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/Docs", error));  // from the memory cache
    provider.handleUnmountNotification();
    ASSERT_TRUE(MainQueue::runUntil([&] { return !sent.empty(); }, 10s));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["kind"], "CallbackListingPerformanceAnalyticsEvent");
    auto data = nlohmann::json::parse(sent[0]["data"].get<std::string>());
    EXPECT_EQ(data["driveID"], "DRIVE-1");
    EXPECT_EQ(data["totalCallbackRequests"], 2.0);
    EXPECT_EQ(data["totalNetworkRequests"], 1.0);
    EXPECT_GT(data["totalNetworkTime"].get<double>(), 0.0);
    EXPECT_GE(data["totalTime"].get<double>(), 0.0);
    EXPECT_EQ(data["listingCacheTime"], 0.0);  // the cloud answered: the storage was not read

    // The series started again: one more listing gives a report of one.
    provider.clearCacheForPath("/Docs");
    ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/Docs", error));
    provider.handleUnmountNotification();
    ASSERT_TRUE(MainQueue::runUntil([&] { return sent.size() == 2; }, 10s));
    EXPECT_EQ(nlohmann::json::parse(sent[1]["data"].get<std::string>())["totalCallbackRequests"], 1.0);
}

}  // namespace
