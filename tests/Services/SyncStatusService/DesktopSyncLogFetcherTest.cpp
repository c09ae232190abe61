// The sync engine's lists as upload results: which skip codes are listed and with which reason (a table),
// the times and location ids of entries that lack them, and the replies that are not the drive's list.
#include <gtest/gtest.h>

#include "Services/SyncStatusService/DKDesktopSyncLogFetcher.h"

namespace {

nlohmann::json reply(nlohmann::json entries) { return {{"D1", std::move(entries)}}; }

}  // namespace

TEST(DesktopSyncLogFetcher, SkippedEntriesAreListedByTheirCodeWithItsReason)
{
    struct Case {
        nlohmann::json entry;
        std::optional<int64_t> reason;  // none: left out
    };
    const Case cases[] = {
        {{{"skip_code", 20001}}, 8},
        {{{"skip_code", 20004}}, 2},
        {{{"skip_code", 30005}, {"op_info", 11}}, 13},
        {{{"skip_code", 30005}, {"op_info", 12}}, 7},
        {{{"skip_code", 40}}, 9},
        {{{"skip_code", 10101}}, 18},
        {{{"skip_code", 10002}}, std::nullopt},
        {{{"skip_code", 10100}}, std::nullopt},
        {{{"skip_code", 50000}}, std::nullopt},
        {{{"skip_code", 55555}}, std::nullopt},
        {{{"skip_code", 59999}}, std::nullopt},
        {{{"skip_code", 49999}}, 10},
        {{{"skip_code", 60000}}, 10},
        {nlohmann::json::object(), 10},  // no code counts as 0
    };
    auto fetcher = DKDesktopSyncLogFetcher::create(nullptr);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.entry.dump());
        auto entry = testCase.entry;
        entry["path"] = "/Docs/a.txt";
        auto results = fetcher->syncFailuresFromReply("D1", reply({entry}));
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), testCase.reason ? 1u : 0u);
        if (testCase.reason) {
            EXPECT_EQ((*results)[0].reason(), *testCase.reason);
            EXPECT_FALSE((*results)[0].succesfull());
            EXPECT_EQ((*results)[0].origin(), DKUploadResult::kOriginOffline);
            EXPECT_EQ((*results)[0].path(), "/Docs/a.txt");
        }
    }
}

TEST(DesktopSyncLogFetcher, MissingTimesAreNowAndMissingLocationsZero)
{
    auto fetcher = DKDesktopSyncLogFetcher::create(nullptr);
    auto before = DKUploadResult::Clock::now();
    auto skipped = fetcher->syncFailuresFromReply(
        "D1", reply({{{"path", "/a"}, {"skip_code", 20001}, {"skip_time", 1'700'000'000}, {"location_id", 42}},
                     {{"path", "/b"}, {"skip_code", 20001}, {"skip_time", 0}},
                     {{"path", "/c"}, {"skip_code", 20001}}}));
    ASSERT_TRUE(skipped);
    ASSERT_EQ(skipped->size(), 3u);
    EXPECT_EQ((*skipped)[0].timestamp(), DKUploadResult::Clock::time_point(std::chrono::seconds(1'700'000'000)));
    EXPECT_EQ((*skipped)[0].locationId(), 42);
    EXPECT_GE((*skipped)[1].timestamp(), before);
    EXPECT_GE((*skipped)[2].timestamp(), before);
    EXPECT_EQ((*skipped)[2].locationId(), 0);

    auto recent = DKDesktopSyncLogFetcher::recentlyUploadedFromReply(
        "D1", reply({{{"path", "/up.txt"}, {"synctime", 1'600'000'000}, {"location_id", 3}}, {{"path", "/now.txt"}}}));
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->size(), 2u);
    EXPECT_TRUE((*recent)[0].succesfull());
    EXPECT_EQ((*recent)[0].origin(), DKUploadResult::kOriginOffline);
    EXPECT_EQ((*recent)[0].timestamp(), DKUploadResult::Clock::time_point(std::chrono::seconds(1'600'000'000)));
    EXPECT_EQ((*recent)[1].locationId(), 0);
    EXPECT_GE((*recent)[1].timestamp(), before);
}

TEST(DesktopSyncLogFetcher, AReplyWithoutTheDrivesArrayIsAnIncorrectResponse)
{
    auto fetcher = DKDesktopSyncLogFetcher::create(nullptr);
    const std::optional<nlohmann::json> replies[] = {
        std::nullopt, nlohmann::json::array(), nlohmann::json{{"D1", nlohmann::json::object()}},
        nlohmann::json{{"D2", nlohmann::json::array()}},
    };
    for (const auto& wrong : replies) {
        SCOPED_TRACE(wrong ? wrong->dump() : "none");
        auto skipped = fetcher->syncFailuresFromReply("D1", wrong);
        ASSERT_FALSE(skipped);
        EXPECT_EQ(skipped.error().domain, "com.orvane.error.ds");
        EXPECT_EQ(skipped.error().code, -1);
        EXPECT_EQ(skipped.error().message, "Incorrect response");
        EXPECT_FALSE(DKDesktopSyncLogFetcher::recentlyUploadedFromReply("D1", wrong));
    }
    auto empty = fetcher->syncFailuresFromReply("D1", reply(nlohmann::json::array()));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}
