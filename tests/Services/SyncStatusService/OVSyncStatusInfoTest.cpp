// The sync-status summary: which status and line win (a table of the rules), the size in the uploading
// line, the encoded form, and the notifier that passes only changes on and whose tokens end observers.
#include <gtest/gtest.h>

#include "Platform/Localization/LocalizedStrings.h"
#include "Services/SyncStatusService/SyncStatusNotifier.h"
#include "Services/SyncStatusService/SyncStatusNotifierStatusItemAdapter.h"

namespace {

struct Fields {
    std::int64_t uploading = 0;
    std::int64_t remainingBytes = 0;
    SyncError error = SyncError::none;
    bool connected = true;
    bool limitedAccess = false;
    bool syncDisabled = false;
    bool syncing = false;
};

OVSyncStatusInfo make(const Fields& fields, std::int64_t all = 0, std::int64_t fresh = 0)
{
    return OVSyncStatusInfo(fields.uploading, fields.remainingBytes, fields.error, all, fresh, fields.connected,
                          fields.limitedAccess, fields.syncDisabled, fields.syncing);
}

}  // namespace

TEST(OVSyncStatusInfo, TheFirstRuleThatAppliesGivesTheStatusAndItsLine)
{
    struct Case {
        const char* name;
        Fields fields;
        SyncStatus status;
        std::string line;
    };
    const Case cases[] = {
        {"disabled wins over everything", {.uploading = 3, .connected = false, .syncDisabled = true}, SyncStatus::syncDisabled, "Offline"},
        {"not connected", {.uploading = 3, .error = SyncError::lowDiskSpace, .connected = false}, SyncStatus::offline, "No connection"},
        {"uploads hide the error", {.uploading = 2, .remainingBytes = 1'500'000, .error = SyncError::insufficientSpace},
         SyncStatus::updating, "2 files syncing (1.5 MB)"},
        {"one upload", {.uploading = 1, .remainingBytes = 64'000}, SyncStatus::updating, "1 file syncing (64 KB)"},
        {"a batch runs", {.error = SyncError::missingSnapshot, .syncing = true}, SyncStatus::updating, "Updating..."},
        {"limited access with an error shows the error", {.error = SyncError::invalidCertificate, .limitedAccess = true},
         SyncStatus::error, "Unable to connect, contact your admin."},
        {"limited access", {.limitedAccess = true}, SyncStatus::limitedAccess, "Offline with limited access"},
        {"files limit", {.error = SyncError::filesLimit}, SyncStatus::error, "Sync fewer folders for better performance."},
        {"insufficient space", {.error = SyncError::insufficientSpace}, SyncStatus::error, "Not enough disk space to update files"},
        {"low disk space", {.error = SyncError::lowDiskSpace}, SyncStatus::error,
         "Disk space has reached the threshold configured by admin"},
        {"no snapshot", {.error = SyncError::missingSnapshot}, SyncStatus::error, "Synchronisation error."},
        {"nothing to do", {}, SyncStatus::upToDate, "Sync completed"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto info = make(testCase.fields);
        EXPECT_EQ(toString(info.status()), std::string(toString(testCase.status)));
        EXPECT_EQ(info.statusDescription(), testCase.line);
    }
}

TEST(OVSyncStatusInfo, TheUploadingLineFillsCountSizeAndUnitAndDropsAWholeSizesDecimal)
{
    struct Case {
        std::int64_t bytes;
        double size;
        const char* unit;
        const char* line;
    };
    const Case cases[] = {
        {1'500'000, 1.5, "MB", "4 files syncing (1.5 MB)"},
        {1'000'000, 1, "MB", "4 files syncing (1 MB)"},
        {999'950'000, 1, "GB", "4 files syncing (1 GB)"},
        {2'340'000'000, 2.3, "GB", "4 files syncing (2.3 GB)"},
        {1'499, 1, "KB", "4 files syncing (1 KB)"},
        {1'500, 2, "KB", "4 files syncing (2 KB)"},
        {499, 1, "KB", "4 files syncing (1 KB)"},
        {0, 1, "KB", "4 files syncing (1 KB)"},
    };
    LocalizedStrings::main().removeTable("Widget");
    ASSERT_TRUE(LocalizedStrings::main().installTable(
        "Widget", {{"com.orvane.widget.status.updatingItems", "%ld files syncing (%.1f %@)"}}));
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.bytes);
        auto [size, unit] = OVSyncStatusInfo::sizeOf(testCase.bytes);
        EXPECT_DOUBLE_EQ(size, testCase.size);
        EXPECT_EQ(unit, testCase.unit);
        EXPECT_EQ(make({.uploading = 4, .remainingBytes = testCase.bytes}).statusDescription(), testCase.line);
    }
    LocalizedStrings::main().removeTable("Widget");
}

TEST(OVSyncStatusInfo, EncodesItsNineFieldsInOrderAndDecodesOnlyACompleteValidObject)
{
    auto info = make({.uploading = 3, .remainingBytes = 77, .error = SyncError::lowDiskSpace, .connected = false,
                      .limitedAccess = true, .syncDisabled = true, .syncing = true},
                     5, 2);
    auto encoded = info.encode();
    EXPECT_EQ(encoded.dump(), R"({"syncing":true,"syncDisabled":true,"syncError":3,"allSkippedFiles":5,"newSkippedFiles":2,)"
                              R"("uploading":3,"remainingBytes":77,"connected":false,"limitedAccess":true})");
    auto decoded = OVSyncStatusInfo::decode(nlohmann::json::parse(encoded.dump()));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == info);

    auto plain = nlohmann::json::parse(encoded.dump());
    for (const char* key : {"syncing", "syncError", "uploading", "limitedAccess"}) {
        auto missing = plain;
        missing.erase(key);
        EXPECT_FALSE(OVSyncStatusInfo::decode(missing)) << key;
    }
    for (int error : {-1, 6}) {
        auto outOfRange = plain;
        outOfRange["syncError"] = error;
        EXPECT_FALSE(OVSyncStatusInfo::decode(outOfRange)) << error;
    }
    auto wrongType = plain;
    wrongType["connected"] = 1;
    EXPECT_FALSE(OVSyncStatusInfo::decode(wrongType));
}

TEST(SyncStatusNotifier, PassesOnlyChangesOnAndANewObserverHearsTheCurrentStatusAtOnce)
{
    auto notifier = SyncStatusNotifier::create();
    EXPECT_EQ(notifier->status().status(), SyncStatus::upToDate);
    std::vector<OVSyncStatusInfo> first, second;
    auto firstToken = notifier->registerWithBlock([&](const OVSyncStatusInfo& info) { first.push_back(info); });
    ASSERT_EQ(first.size(), 1u) << "the current status before registerWithBlock returns";
    EXPECT_TRUE(first[0] == notifier->status());
    auto secondToken = notifier->registerWithBlock([&](const OVSyncStatusInfo& info) { second.push_back(info); });

    notifier->notifyWithStatus(notifier->status());  // equal in all nine fields
    EXPECT_EQ(first.size(), 1u);
    // Any single field that changes reaches every observer.
    const OVSyncStatusInfo changes[] = {
        make({.uploading = 1}), make({.remainingBytes = 1}), make({.error = SyncError::filesLimit}), make({}, 1),
        make({}, 0, 1), make({.connected = false}), make({.limitedAccess = true}), make({.syncDisabled = true}),
        make({.syncing = true}),
    };
    for (const auto& change : changes) {
        notifier->notifyWithStatus(make({}));
        auto before = first.size();
        notifier->notifyWithStatus(change);
        EXPECT_EQ(first.size(), before + 1);
        EXPECT_TRUE(first.back() == change);
    }
    EXPECT_EQ(second.size(), first.size());

    // setStatus replaces without notifying.
    notifier->setStatus(make({.uploading = 9}));
    EXPECT_EQ(notifier->status().uploading(), 9);
    EXPECT_EQ(first.back().uploading(), 0);
}

TEST(SyncStatusNotifier, AnObserverLivesAsLongAsItsToken)
{
    auto notifier = SyncStatusNotifier::create();
    int calls = 0;
    auto token = notifier->registerWithBlock([&](const OVSyncStatusInfo&) { ++calls; });
    auto other = notifier->registerWithBlock(nullptr);
    notifier->notifyWithStatus(make({.uploading = 1}));
    EXPECT_EQ(calls, 2);
    token->unregister();
    token->unregister();
    notifier->notifyWithStatus(make({.uploading = 2}));
    EXPECT_EQ(calls, 2);

    int released = 0;
    {
        auto scoped = notifier->registerWithBlock([&](const OVSyncStatusInfo&) { ++released; });
    }
    notifier->notifyWithStatus(make({.uploading = 3}));
    EXPECT_EQ(released, 1) << "only the call at registration";
    // A token that outlives its notifier does nothing when released.
    notifier.reset();
    token.reset();
    other.reset();
}

TEST(SyncStatusNotifierStatusItemAdapter, TheStatusItemHearsTheReducedSummaryWhileItsTokenLives)
{
    auto notifier = SyncStatusNotifier::create();
    SyncStatusNotifierStatusItemAdapter adapter(notifier);
    std::vector<SyncStatusInfo> heard;
    auto token = adapter.registerWithBlock([&](const SyncStatusInfo& info) { heard.push_back(info); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].status, static_cast<int>(SyncStatus::upToDate));
    EXPECT_EQ(heard[0].statusDescription, "Sync completed");
    notifier->notifyWithStatus(make({.connected = false}, 4, 3));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].status, static_cast<int>(SyncStatus::offline));
    EXPECT_EQ(heard[1].statusDescription, "No connection");
    EXPECT_EQ(heard[1].newSkippedFiles, 3);
    EXPECT_EQ(heard[1].allSkippedFiles, 4) << "the seen skipped files count too";
    token.reset();
    notifier->notifyWithStatus(make({}));
    EXPECT_EQ(heard.size(), 2u);
}
