// The sync engine's offline reports as the application decodes them: which shapes fail the whole report,
// which read as nothing, and how the engine's state bits become subscription statuses.
#include <algorithm>

#include <gtest/gtest.h>

#include "Services/OfflineFoldersService/Payloads/OfflineServiceSubscribedPathsPayload.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncStatusPayload.h"

namespace {
using json = nlohmann::json;

// Builds the smallest params these tests expect to decode and merges the extra members into them.
// The merge replaces whole top-level values, so report({{"batch_id", "7"}}) swaps the number for
// text and leaves drive_id alone. It can add or replace a key but not take one away.
json report(json extra = json::object())
{
    json params = {{"batch_id", 7}, {"drive_id", "D-1"}};
    params.update(extra);
    return params;
}
}

// With just the two required ids, the optional sections read as zero or empty. The absence of
// end_of_sync_message is what makes the batch unfinished, giving not_completed.
TEST(OfflineServiceSyncStatusPayload, MinimalReportIsARunningBatchWithNothingToDo)
{
    auto payload = OfflineServiceSyncStatusPayload::payloadFromParams(report());
    ASSERT_TRUE(payload.has_value()) << payload.error().description();
    EXPECT_EQ(payload->driveId(), "D-1");
    EXPECT_EQ(payload->batchId(), 7);
    EXPECT_EQ(payload->remainingBytesToUpload() + payload->remainingBytesToDownload(), 0);
    EXPECT_EQ(payload->remainingUploads() + payload->remainingDownloads(), 0);
    EXPECT_TRUE(payload->uploadingPayloads().empty());
    EXPECT_TRUE(payload->downloadingPayloads().empty());
    EXPECT_EQ(payload->status(), OfflineServiceSyncStatus::not_completed);
    EXPECT_FALSE(payload->isFinished());
    EXPECT_TRUE(payload->pathsPayload().paths().empty());
}

// Sets every section at once, with different numbers in each, so that a value read from the wrong
// section shows up. The key unknown_key must be ignored and not fail the report.
TEST(OfflineServiceSyncStatusPayload, FullReportReadsEveryMember)
{
    // Brace depth decides the JSON shape here: a list of pairs that each start with a string
    // becomes an object, and one more pair of braces round it makes an array holding that object.
    // Dropping a level in ongoing would send an object, which the decoder refuses.
    auto payload = OfflineServiceSyncStatusPayload::payloadFromParams(report({
        {"upload", {{"remaining", 5}, {"ongoing", {{{"path", "/a"}, {"completed", 1}, {"size", 4}, {"location_id", 9}}}}}},
        {"download", {{"remaining", 7}, {"ongoing", {{{"path", "/b"}}, {{"path", "/c"}, {"size", 2}}}}}},
        {"path_info", {{"remaining_uploads", 1}, {"remaining_downloads", 2}}},
        {"end_of_sync_message", {{"status", "low_disk_space"}, {"subscribed_paths", {{"/Docs/", {{"state", 2}}}}}}},
        {"unknown_key", {1, 2}},
    }));
    ASSERT_TRUE(payload.has_value()) << payload.error().description();
    // Bytes and counts come from different sections: 5 and 7 are the remaining values of upload
    // and download, while 1 and 2 come from path_info.
    EXPECT_EQ(payload->remainingBytesToUpload(), 5);
    EXPECT_EQ(payload->remainingBytesToDownload(), 7);
    EXPECT_EQ(payload->remainingUploads(), 1);
    EXPECT_EQ(payload->remainingDownloads(), 2);
    ASSERT_EQ(payload->uploadingPayloads().size(), 1u);
    // Encoding gives back the four members under the keys they arrived with, so a transfer
    // survives the round trip.
    EXPECT_EQ(payload->uploadingPayloads()[0].encode(),
              (json{{"path", "/a"}, {"completed", 1}, {"size", 4}, {"location_id", 9}}));
    ASSERT_EQ(payload->downloadingPayloads().size(), 2u);
    // The first download carries nothing but its path; its missing numbers read as 0 and do not
    // fail the report.
    EXPECT_EQ(payload->downloadingPayloads()[0].bytesSent(), 0);
    EXPECT_EQ(payload->downloadingPayloads()[0].locationId(), 0);
    EXPECT_EQ(payload->downloadingPayloads()[1].bytesToSend(), 2);
    // Finished means that the engine sent a closing status, not that the sync went well:
    // low_disk_space ends the batch too.
    EXPECT_EQ(payload->status(), OfflineServiceSyncStatus::low_disk_space);
    EXPECT_TRUE(payload->isFinished());
    ASSERT_EQ(payload->pathsPayload().paths().size(), 1u);
    // The paths travel inside end_of_sync_message. The key "/Docs/" loses its trailing slash, and
    // state 2 reads as synced.
    EXPECT_EQ(payload->pathsPayload().paths()[0].path(), "/Docs");
    EXPECT_EQ(payload->pathsPayload().paths()[0].status(), SubscribedPathStatus::synced);
}

// Null reads like a missing member, except that the two ids must be there. A wrongly typed value
// inside a section fails the whole report, while an upload or path_info that is not an object is
// read as empty. end_of_sync_message is stricter: text in its place is refused.
TEST(OfflineServiceSyncStatusPayload, ShapesThatDecodeOrFail)
{
    // The defaults are what a report without a closing message or upload gives, so a row names
    // them just where it differs. For rows that must not decode they are not looked at.
    struct Case {
        const char* name;
        json params;
        bool decodes;
        OfflineServiceSyncStatus status = OfflineServiceSyncStatus::not_completed;
        std::int64_t remainingUpload = 0;
    };
    // Needed because report() cannot drop a key; erasing from a fresh copy leaves the other cases
    // untouched.
    auto withoutKey = [](const char* key) {
        auto params = report();
        params.erase(key);
        return params;
    };
    // A batch id may be written as a float if it is whole: 7.0 passes and 7.5 does not.
    // 18446744073709551615 is above the signed 64-bit maximum of 9223372036854775807 and is
    // refused, not wrapped to -1. A status text outside the known set reads as unknown, and so
    // does "not_completed", which stands for a missing status and is not accepted as a sent one.
    const std::vector<Case> cases = {
        {"no batch id", withoutKey("batch_id"), false},
        {"no drive id", withoutKey("drive_id"), false},
        {"batch id as text", report({{"batch_id", "7"}}), false},
        {"batch id as boolean", report({{"batch_id", true}}), false},
        {"batch id not whole", report({{"batch_id", 7.5}}), false},
        {"batch id beyond 64 bits", report({{"batch_id", 18446744073709551615ull}}), false},
        {"batch id whole as float", report({{"batch_id", 7.0}}), true},
        {"empty end of sync", report({{"end_of_sync_message", json::object()}}), true},
        {"end of sync success only", report({{"end_of_sync_message", {{"status", "success"}}}}), true,
         OfflineServiceSyncStatus::success},
        {"status not_completed reads unknown", report({{"end_of_sync_message", {{"status", "not_completed"}}}}), true,
         OfflineServiceSyncStatus::unknown},
        {"status in other case reads unknown", report({{"end_of_sync_message", {{"status", "Success"}}}}), true,
         OfflineServiceSyncStatus::unknown},
        {"status null", report({{"end_of_sync_message", {{"status", nullptr}}}}), true},
        {"status as number", report({{"end_of_sync_message", {{"status", 1}}}}), false},
        {"end of sync as text", report({{"end_of_sync_message", "done"}}), false},
        {"end of sync null", report({{"end_of_sync_message", nullptr}}), true},
        {"upload null", report({{"upload", nullptr}}), true},
        {"upload array", report({{"upload", {1, 2}}}), true},
        {"upload number", report({{"upload", 3}}), true},
        {"remaining as text", report({{"upload", {{"remaining", "3"}}}}), false},
        {"remaining null", report({{"upload", {{"remaining", nullptr}}}}), true},
        {"remaining given", report({{"upload", {{"remaining", 3}}}}), true, OfflineServiceSyncStatus::not_completed, 3},
        {"ongoing not an array", report({{"download", {{"ongoing", {{"path", "/a"}}}}}}), false},
        {"transfer without path", report({{"download", {{"ongoing", {{{"size", 1}}}}}}}), false},
        {"transfer size as text", report({{"upload", {{"ongoing", {{{"path", "/a"}, {"size", "1"}}}}}}}), false},
        {"path info count as text", report({{"path_info", {{"remaining_uploads", "1"}}}}), false},
        {"path info as array", report({{"path_info", {1}}}), true},
    };
    for (const auto& testCase : cases) {
        auto payload = OfflineServiceSyncStatusPayload::payloadFromParams(testCase.params);
        // A mismatch ends the whole test here, because the checks below read the payload. Rows
        // that are rightly refused skip those checks.
        ASSERT_EQ(payload.has_value(), testCase.decodes) << testCase.name;
        if (!payload)
            continue;
        EXPECT_EQ(payload->status(), testCase.status) << testCase.name;
        EXPECT_EQ(payload->remainingBytesToUpload(), testCase.remainingUpload) << testCase.name;
        // No row sends subscribed_paths, so the list must stay empty even where a closing message
        // is present.
        EXPECT_TRUE(payload->pathsPayload().paths().empty()) << testCase.name;
    }
}

// The bits are tested in a fixed order and the first match wins. 0x10 gives unsubscribing with or
// without 0x2. Next, 0x8 together with 0x2 gives removed, even when 0x4 is set as well (0xE). Then
// 0x4 with 0x2 gives stashed, and 0x2 alone synced. Without 0x2, 0xC stays pending, and the extra
// bit in 0x22 changes nothing.
TEST(OfflineServiceSubscribedPathsPayload, StateBitsGiveStatusesInOrder)
{
    struct Case {
        std::int64_t state;
        SubscribedPathStatus status;
    };
    for (const auto& [state, status] : std::vector<Case>{{0x0, SubscribedPathStatus::pending},
                                                         {0x2, SubscribedPathStatus::synced},
                                                         {0x12, SubscribedPathStatus::unsubscribing},
                                                         {0x10, SubscribedPathStatus::unsubscribing},
                                                         {0x6, SubscribedPathStatus::stashed},
                                                         {0xA, SubscribedPathStatus::removed},
                                                         {0xE, SubscribedPathStatus::removed},
                                                         {0xC, SubscribedPathStatus::pending},
                                                         {0x22, SubscribedPathStatus::synced}}) {
        auto payload = OfflineServiceSubscribedPathsPayload::payloadFromParams(
            {{"subscribed_paths", {{"/p", {{"state", state}}}}}});
        ASSERT_TRUE(payload.has_value());
        ASSERT_EQ(payload->paths().size(), 1u);
        EXPECT_EQ(payload->paths()[0].status(), status) << "state " << state;
    }
}

// One trailing slash is cut, so "/One/" becomes "/One" and "/Two//" becomes "/Two/", while the
// root stays "/". An e followed by a combining accent is composed into the single character.
// Excluded paths skip all this and keep their slash.
TEST(OfflineServiceSubscribedPathsPayload, PathsAreNormalisedExclusionsKeptAsSent)
{
    auto payload = OfflineServiceSubscribedPathsPayload::payloadFromParams({{"subscribed_paths",
                                                                             {{"/One/", {{"state", 2}, {"excluded_paths", {"/One/Old/"}}}},
                                                                              {"/", {{"state", 2}}},
                                                                              {"/Two//", {{"state", 2}, {"excluded_paths", nullptr}}},
                                                                              {"/Cafe\xCC\x81", {{"state", 2}}}}}});
    ASSERT_TRUE(payload.has_value()) << payload.error().description();
    std::vector<std::string> paths;
    for (const auto& path : payload->paths()) {
        paths.push_back(path.path());
        if (path.path() == "/One")
            EXPECT_EQ(path.excludedPaths(), std::vector<std::string>{"/One/Old/"});
        else
            EXPECT_TRUE(path.excludedPaths().empty()) << path.path();
    }
    // Sorting keeps the check independent of the order in which the payload lists its paths.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/Caf\xC3\xA9", "/One", "/Two/"}));

    EXPECT_TRUE(OfflineServiceSubscribedPathsPayload::payloadFromParams(json::object())->paths().empty());
    EXPECT_TRUE(OfflineServiceSubscribedPathsPayload::payloadFromParams({{"subscribed_paths", nullptr}})->paths().empty());
    // One bad entry fails the whole payload: in the first case "/a" is well formed, but "/b" has
    // no state. The others cover a state sent as text, exclusions that are no list or hold a
    // number, and entries or containers of the wrong shape.
    for (const auto& bad : {json{{"subscribed_paths", {{"/a", {{"state", 2}}}, {"/b", json::object()}}}},
                            json{{"subscribed_paths", {{"/a", {{"state", "2"}}}}}},
                            json{{"subscribed_paths", {{"/a", {{"state", 2}, {"excluded_paths", "/a/b"}}}}}},
                            json{{"subscribed_paths", {{"/a", {{"state", 2}, {"excluded_paths", {1}}}}}}},
                            json{{"subscribed_paths", {{"/a", 2}}}},
                            json{{"subscribed_paths", {"/a"}}}})
        EXPECT_FALSE(OfflineServiceSubscribedPathsPayload::payloadFromParams(bad).has_value()) << bad;

    // An absent exclusion list leaves its key out of the encoded object; it is not written as null
    // or as an empty array.
    PathDetails details{2, std::nullopt};
    EXPECT_EQ(details.encode(), (json{{"state", 2}}));
    details.excludedPaths = std::vector<std::string>{"/x"};
    EXPECT_EQ(details.encode(), (json{{"state", 2}, {"excluded_paths", {"/x"}}}));
}
