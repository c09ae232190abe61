// The engine's messages without a process: notification frames, the batch status and its disk-space
// figures, the sync results' raw strings, the settings built from the preferences and the drive the engine
// is given.
#include <gtest/gtest.h>

#include "Services/DesktopSync/Actions/DKDesktopSyncAddDriveAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncUpdateSettingsRequestObject.h"
#include "Services/DesktopSync/DKDesktopSyncNotification.h"
#include "Services/DesktopSync/Payloads/DesktopSyncBatchStatus.h"

TEST(DesktopSyncNotification, FramesGiveTheirNotificationsInOrderOrFail)
{
    struct Case {
        const char* frame;
        std::vector<std::string> methods;  // when it parses
        const char* error;                 // when it fails: the message, or "" for the parser's own
    };
    const Case cases[] = {
        {R"(DS{"method":"path_deleted","params":{"path":"/a"}})", {"path_deleted"}, nullptr},
        {R"(DS {"method":"task_completed","params":{}})", {"task_completed"}, nullptr},
        {R"(DS[{"method":"a"},{"method":"b","params":1},{"method":"c"}])", {"a", "b", "c"}, nullptr},
        {"DS[]", {}, nullptr},
        {R"(XS{"method":"a"})", {}, "Notification has wrong topic."},
        {R"(ds{"method":"a"})", {}, "Notification has wrong topic."},
        {"DS42", {}, "Unknown data type in notification JSON"},
        {"DS{not json", {}, ""},
        {"", {}, "Notification has wrong topic."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.frame);
        auto parsed = DKDesktopSyncNotification::deserializeNotificationWithRawData(testCase.frame);
        if (testCase.error) {
            ASSERT_FALSE(parsed);
            if (*testCase.error) {
                EXPECT_EQ(parsed.error().message, testCase.error);
            }
            continue;
        }
        ASSERT_TRUE(parsed) << parsed.error().description();
        std::vector<std::string> methods;
        for (const auto& notification : *parsed) {
            methods.push_back(notification->name().value_or(""));
            EXPECT_EQ(notification->topic(), "DS");
        }
        EXPECT_EQ(methods, testCase.methods);
    }
    // Only the topic's two letters are taken off: a "DS" in the parameters stays.
    auto parsed = DKDesktopSyncNotification::deserializeNotificationWithRawData(
        R"(DS{"method":"path_moved","params":{"source":"/DS/x"}})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0]->params()["source"], "/DS/x");
    // A message without "params" has none; one without "method" has no name.
    parsed = DKDesktopSyncNotification::deserializeNotificationWithRawData(R"(DS{"params":{}})");
    ASSERT_TRUE(parsed);
    EXPECT_FALSE((*parsed)[0]->name());
}

TEST(DesktopSyncBatchStatus, DecodesStrictlyWithTheDiskSpaceDetailsOfItsResult)
{
    nlohmann::json header{{"batch_id", 7}, {"skips", 2}, {"start_time", "s"}, {"end_time", "e"}};
    auto with = [&](nlohmann::json changes) {
        auto params = header;
        params.update(changes);
        return params;
    };
    auto success = DesktopSyncBatchStatus::statusWithParams(with({{"status", "success"}}));
    ASSERT_TRUE(success);
    EXPECT_EQ(success->header.batchId, 7);
    EXPECT_EQ(success->header.syncStatus, OfflineServiceSyncStatus::success);
    EXPECT_FALSE(success->insufficientDiskSpaceDetails);
    EXPECT_FALSE(success->lowDiskSpaceDetails);

    auto insufficient = DesktopSyncBatchStatus::statusWithParams(
        with({{"status", "insufficient_disk_space"}, {"details", {{"download", 500}, {"reserve", 100}, {"avail", 200}}}}));
    ASSERT_TRUE(insufficient);
    ASSERT_TRUE(insufficient->insufficientDiskSpaceDetails);
    EXPECT_EQ(insufficient->insufficientDiskSpaceDetails->spaceToResumeSync(), 400);

    auto low = DesktopSyncBatchStatus::statusWithParams(
        with({{"status", "low_disk_space"}, {"details", {{"threshold", 0.1}, {"total", 1000}, {"avail", 100}}}}));
    ASSERT_TRUE(low);
    ASSERT_TRUE(low->lowDiskSpaceDetails);
    EXPECT_EQ(low->lowDiskSpaceDetails->minSpaceToResumeSync(), 800);

    // "details" is not read for another result, even when it is malformed.
    EXPECT_TRUE(DesktopSyncBatchStatus::statusWithParams(with({{"status", "success"}, {"details", "x"}})));
    const nlohmann::json failing[] = {
        with({{"status", 1}}),
        with({{"status", "success"}, {"batch_id", "7"}}),
        with({{"status", "success"}, {"skips", true}}),
        with({{"status", "success"}, {"skips", 1.5}}),
        with({{"status", "insufficient_disk_space"}}),
        with({{"status", "low_disk_space"}, {"details", {{"threshold", 0.1}, {"total", 1000}}}}),
        nlohmann::json::array(),
    };
    for (const auto& params : failing)
        EXPECT_FALSE(DesktopSyncBatchStatus::statusWithParams(params)) << params;
    auto missing = header;
    missing["status"] = "success";
    missing.erase("end_time");
    EXPECT_FALSE(DesktopSyncBatchStatus::statusWithParams(missing));
    // Figures that do not fit in 64 bits give no derived value.
    DesktopSyncBatchStatusInsufficientDiskSpaceDetails huge{-1, INT64_MAX, 1};
    EXPECT_FALSE(huge.spaceToResumeSync());
}

// The engine reaches the cloud of a drive through the domain it is given: the actual one, else the
// drive's own (a drive without an actual domain would never sync).
TEST(DesktopSyncAddDrive, TheEngineGetsTheActualDomainElseTheDrivesDomain)
{
    struct Case {
        const char* domain;
        const char* actualDomain;
        const char* sent;
    };
    const Case cases[] = {
        {"example.orvane.test", "actual.orvane.test", "actual.orvane.test"},
        {"https://127.0.0.1:8443", "", "https://127.0.0.1:8443"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.actualDomain);
        auto drive = Drive::make("Work", "DRIVE-1", "/m", "/o", "ann@example.com", testCase.domain, testCase.actualDomain,
                                 "DEVICE-1", "/", 7);
        ASSERT_TRUE(drive);
        Token token;
        token.accessToken = "T";
        auto params = DKDesktopSyncAddDriveAction(*drive, token, "/u").params();
        EXPECT_EQ(params["domain"], testCase.sent);
        EXPECT_EQ(params["user"], "ann_example.com");
    }
}

TEST(OfflineServiceSyncStatus, RawStringsMatchExactlyAndEverythingElseIsUnknown)
{
    EXPECT_EQ(offlineServiceSyncStatusFromRawValue("setup_incomplete"), OfflineServiceSyncStatus::setup_incomplete);
    EXPECT_EQ(offlineServiceSyncStatusFromRawValue("low_disk_space"), OfflineServiceSyncStatus::low_disk_space);
    EXPECT_EQ(offlineServiceSyncStatusFromRawValue("Success"), OfflineServiceSyncStatus::unknown);
    EXPECT_EQ(offlineServiceSyncStatusFromRawValue("not_completed"), OfflineServiceSyncStatus::unknown);
    EXPECT_EQ(offlineServiceSyncStatusFromRawValue("unknown"), OfflineServiceSyncStatus::unknown);
    for (int value = 1; value <= 16; ++value) {
        auto status = static_cast<OfflineServiceSyncStatus>(value);
        EXPECT_EQ(offlineServiceSyncStatusFromRawValue(rawValue(status)), status) << value;
    }
}

TEST(DesktopSyncSettings, ThePreferencesBecomeTheEngineSettings)
{
    const nlohmann::json stored{{"serverip", "proxy.test"}, {"serverport", "3128"}, {"pusername", "bob"},
                                {"ppassword", "secret"}, {"maxUploadKBps", ""}, {"maxDownloadKBps", ""}};
    auto with = [&](nlohmann::json changes) {
        auto preferences = stored;
        preferences.update(changes);
        return preferences;
    };
    struct Case {
        const char* name;
        nlohmann::json preferences;
        std::optional<std::vector<std::string>> drives;
        nlohmann::json expected;
    };
    const Case cases[] = {
        {"proxy off", with({{"proxy", false}, {"pauthentication", true}}), std::nullopt,
         {{"debug", false}, {"max_upload_KBps", ""}, {"max_download_KBps", ""}, {"http_proxy", nlohmann::json::object()}}},
        {"proxy without authentication", with({{"proxy", true}, {"pauthentication", false}, {"debuglogging", true}}),
         std::vector<std::string>{"D1", "D2"},
         {{"debug", true}, {"max_upload_KBps", ""}, {"max_download_KBps", ""}, {"registered_drives", {"D1", "D2"}},
          {"http_proxy", {{"host", "proxy.test:3128"}}}}},
        {"proxy with authentication and limits",
         with({{"proxy", "1"}, {"pauthentication", "1"}, {"maxUploadKBps", 250}, {"maxDownloadKBps", 1000}}), std::nullopt,
         {{"debug", false}, {"max_upload_KBps", 250}, {"max_download_KBps", 1000},
          {"http_proxy", {{"host", "proxy.test:3128"}, {"user", "bob"}, {"passwd", "secret"}}}}},
        {"nothing stored", nlohmann::json::object(), std::vector<std::string>{},
         {{"debug", false}, {"max_upload_KBps", ""}, {"max_download_KBps", ""}, {"registered_drives", nlohmann::json::array()},
          {"http_proxy", nlohmann::json::object()}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(DKDesktopSyncUpdateSettingsRequestObject::initWithPreferences(testCase.preferences, testCase.drives).settings(),
                  testCase.expected);
    }
}
