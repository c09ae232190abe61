// The offline service's rules that decide state: the merge buckets of a drive's subscribed paths, the
// sync-path statuses and their calculation, the subscription rules and validators, engine path codes and
// batch summaries, folder-list states and connected-copy names.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Common/OfflinePaths/DKSubscribedPathsContainer.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Services/OfflineFoldersService/CommandLineParamPathResolver.h"
#include "Services/OfflineFoldersService/ConnectedFolderNameProvider.h"
#include "Services/OfflineFoldersService/DKCommandLineParamPathProvider.h"
#include "Services/OfflineFoldersService/DKFolderSizeProvider.h"
#include "Services/OfflineFoldersService/DKOfflineFoldersProvider.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServicePathStatusUpdateNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceSyncStatusUpdateNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceTaskCompletedNotificationHandler.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncStatusPayload.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using S = SubscribedPathStatus;

SubscribedPath entry(const std::string& path, S status, std::vector<std::string> excluded = {})
{
    return SubscribedPath(path, status, std::move(excluded));
}

// Turns a list into "path:number" texts so that one comparison covers paths, statuses and order,
// with readable output on failure. The number is the enumerator's value: 1 is synced, 2 pending, 3
// unsubscribing, 8 excluded, 10 stashed and 11 stashResolved.
std::vector<std::string> describe(const std::vector<SubscribedPath>& list)
{
    std::vector<std::string> texts;
    for (const auto& item : list)
        texts.push_back(item.path() + ":" + std::to_string(static_cast<int>(item.status())));
    return texts;
}

// Gives a drive with fixed values. The user name is the one part a test can vary, since it ends up
// in resolved paths. The result of make is dereferenced unchecked, so the fixed values must remain
// ones it accepts.
Drive drive(const std::string& username = "ann")
{
    return *Drive::make("Demo", "D-1", "/mnt/demo", "", username, "acme.example.com", "acme.example.com", "dev", "/", 1);
}
}

// Feeds lists straight to the static merge, so no service has to be built. The expected lists fix
// the order as well as the content.
TEST(OfflineServiceMerge, BucketsOrderAndRemovalsKnownElsewhere)
{
    struct Case {
        const char* name;
        std::vector<SubscribedPath> input;
        std::vector<std::string> merged;
    };
    // Paths are matched without regard to case, and the removal's own spelling survives:
    // "/Shared/A" synced plus "/shared/a" unsubscribing leaves "/shared/a:3". A removal stays only
    // if another entry knows the path. That entry may be a status-12 one, which is itself dropped:
    // "/a" removed plus unsubscribing gives "/a:3", while "/gone" on its own vanishes.
    const std::vector<Case> cases = {
        {"order synced, excluded, held back, requested, removals",
         {entry("/r", S::pending), entry("/x", S::excluded), entry("/h", S::stashResolved), entry("/s", S::synced),
          entry("/t", S::stashed)},
         {"/s:1", "/x:8", "/h:11", "/t:10", "/r:2"}},
        {"a removal replaces the synced entry of its path in other case",
         {entry("/Shared/A", S::synced), entry("/shared/a", S::unsubscribing)}, {"/shared/a:3"}},
        {"a removal of a path known nowhere else is done", {entry("/gone", S::unsubscribing)}, {}},
        {"a removal of an excluded path keeps both", {entry("/x", S::excluded), entry("/x", S::unsubscribing)}, {"/x:8", "/x:3"}},
        {"status 12 never survives, nor do 0, 4 to 7 and 9",
         {entry("/a", S::removed), entry("/b", S::none), entry("/c", S::itemSynced), entry("/d", S::itemSyncing),
          entry("/e", S::itemSkipped), entry("/f", S::itemFailed), entry("/g", S::partiallySynced)},
         {}},
        {"a removal of a status-12 path replaces it and stays", {entry("/a", S::removed), entry("/a", S::unsubscribing)}, {"/a:3"}},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(describe(DKOfflineService::mergedSubscribedPaths(testCase.input)), testCase.merged) << testCase.name;
}

// One container is carried through the whole test, so each step starts from the subscriptions and
// statuses the earlier ones left. Moving or removing a step changes what the later checks see.
TEST(DKSubscribedPathsContainer, StatusesFollowSubscriptions)
{
    DKSubscribedPathsContainer container;
    container.setSubscribedPaths({entry("/Shared/A", S::pending), entry("/Shared/A/Old", S::excluded)});
    // Statuses outside every subscription are dropped.
    EXPECT_TRUE(container.updateSyncPaths({entry("/Other/x", S::itemSynced)}).empty());
    // The call returns the entries it accepted. All three lie under "/Shared/A", the first in
    // another letter case, so all three are kept.
    auto kept = container.updateSyncPaths({entry("/shared/a/doc.txt", S::itemSyncing), entry("/Shared/A/big", S::itemFailed),
                                           entry("/Shared/A/done", S::itemSynced)});
    EXPECT_EQ(kept.size(), 3u);

    struct Case {
        const char* path;
        S status;
    };
    // A path with a status of its own reports it, whatever the letter case it was stored under.
    // Without one, a path under the subscription counts as itemSyncing. An excluded path and one
    // outside every subscription give none.
    for (const auto& [path, status] : std::vector<Case>{{"/Shared/A/doc.txt", S::itemSyncing},
                                                        {"/Shared/A/unknown", S::itemSyncing},
                                                        {"/Shared/A/Old/x", S::none},
                                                        {"/Elsewhere", S::none},
                                                        {"/Shared/A/big", S::itemFailed}})
        EXPECT_EQ(container.calculatedStatusForPath(path), status) << path;

    // A new subscription that arrives synced turns the statuses 0 to 5 below it into synced; a failure
    // stays, and statuses outside it are not touched.
    container.updateSyncPaths({entry("/Shared/A/Sub/f", S::itemSyncing), entry("/Shared/A/Sub/g", S::itemFailed)});
    // "/Shared/A/Sub" is the new subscription here. "/Shared/A" changes from pending to synced,
    // but it was already known, so it is not treated as new.
    container.setSubscribedPaths({entry("/Shared/A", S::synced), entry("/Shared/A/Old", S::excluded), entry("/Shared/A/Sub", S::synced)});
    // f lies under the new synced subscription and moves from itemSyncing to itemSynced; g had
    // failed and keeps that.
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A/Sub/f"), S::itemSynced);
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A/Sub/g"), S::itemFailed);
    // Still syncing, although its subscription is now synced: a status change of a known
    // subscription does not rewrite the statuses below it.
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A/doc.txt"), S::itemSyncing);
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A/big"), S::itemFailed);
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A"), S::itemSyncing);  // no status of its own
    // These four lookups ignore letter case or look along the tree: "/Shared/A" is partial because
    // "/Shared/A/Old" is excluded below it, and "/Shared" counts as leading to a subscription
    // without being one.
    EXPECT_TRUE(container.isPathUnderExcluded("/shared/a/old/deep"));
    EXPECT_TRUE(container.isPartiallySyncForPath("/Shared/A"));
    EXPECT_TRUE(container.isPathSubscribed("/shared/a"));
    EXPECT_TRUE(container.isPathToSubscription("/Shared"));

    // A path moved inside the subscription keeps its status; one deleted loses it.
    container.moveSubscribedPath(entry("/Shared/A/doc.txt", S::pending), entry("/Shared/A/renamed.txt", S::pending));
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A/renamed.txt"), S::itemSyncing);
    EXPECT_FALSE(container.syncPaths().empty());
    // Invalidating a path also drops the statuses below it. g was itemFailed and now falls back to
    // itemSyncing, the answer for a subscribed path without a status, even though its subscription
    // is synced.
    container.invalidateSyncPaths({entry("/Shared/A/Sub", S::pending)});
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A/Sub/g"), S::itemSyncing);

    // Held back by the engine: the earlier status of the path stays unless it was pending.
    container.setSubscribedPaths({entry("/Shared/A", S::stashed)});
    // The new list held just "/Shared/A", and setting a list replaces the old one, so this is its
    // first entry. It was synced before and stays so.
    EXPECT_EQ(container.subscribedPaths().at(0).status(), S::synced);
    container.setSubscribedPaths({entry("/New", S::pending)});
    // Here the earlier status was pending, the exception to keeping it, so stashed is taken over.
    container.setSubscribedPaths({entry("/New", S::stashed)});
    EXPECT_EQ(container.subscribedPaths().at(0).status(), S::stashed);
    // The removed subscription took its statuses with it.
    EXPECT_TRUE(container.syncPaths().empty());
}

// Paths are compared component by component. "/Shared/ab" is therefore not under "/Shared/a", and
// a missing leading slash does not matter to isAtOrUnder. isAtOrUnder accepts the path itself,
// isAncestor does not. equals is stricter and takes a trailing slash as a difference.
TEST(OfflinePathRelations, ComponentsIgnoringCase)
{
    EXPECT_TRUE(OfflinePathRelations::isAtOrUnder("/Shared/a/b", "/shared/A"));
    EXPECT_TRUE(OfflinePathRelations::isAtOrUnder("/Shared/a/b", "Shared"));
    EXPECT_FALSE(OfflinePathRelations::isAtOrUnder("/Shared/ab", "/Shared/a"));
    EXPECT_TRUE(OfflinePathRelations::isAtOrUnder("/a", "/a"));
    EXPECT_FALSE(OfflinePathRelations::isAncestor("/a", "/A"));
    EXPECT_TRUE(OfflinePathRelations::isAncestor("/Shared/Projects", "/shared/projects/2024"));
    EXPECT_FALSE(OfflinePathRelations::equals("/a/b/", "/a/b"));
    // The prefix matches in any case, and the rest keeps its spelling.
    EXPECT_EQ(OfflinePathRelations::replacingPrefix("/src/a/B.txt", "/SRC", "/dst"), "/dst/a/B.txt");
    // The result is rebuilt from components, so doubled and trailing slashes disappear, also those
    // of the replacement.
    EXPECT_EQ(OfflinePathRelations::replacingPrefix("/Src/A//b/", "/src/", "/dst/"), "/dst/A/b");
    EXPECT_EQ(OfflinePathRelations::replacingPrefix("/src", "/SRC", "/dst"), "/dst");
    // An empty replacement moves the rest up to the root. In the last check the prefix ends in the
    // middle of a component, so the path comes back unchanged.
    EXPECT_EQ(OfflinePathRelations::replacingPrefix("/src/a", "/src", ""), "/a");
    EXPECT_EQ(OfflinePathRelations::replacingPrefix("/srcx/a", "/src", "/dst"), "/srcx/a");
}

TEST(SubscriptionActionRules, EveryRuleByStatusOfTheRelevantSubscription)
{
    using A = SubscriptionAction;
    // Must be a number that is no refusal code. Zero would not do, because the partial include
    // rule refuses with code 0.
    constexpr int ok = -1;
    // One rule with its expected outcome per status of the subscription handed to it; none means
    // that no subscription was found. Each outcome is ok or the code of the refusal.
    struct Row {
        const char* rule;
        std::unique_ptr<OVSubscriptionActionValidator> validator;
        int none, synced, pending, excluded, other;
    };
    // The rows own their validators through unique_ptr and cannot be copied, so they are moved in
    // one by one; an initializer list would need copies.
    std::vector<Row> rows;
    // Parent rules: subscribing and unsubscribing pass only when no subscription is handed in,
    // while including and excluding pass only with a synced one. Unsubscribing tells a synced
    // parent (8) from the other statuses (3).
    rows.push_back({"parent subscribe", ParentSubscriptionActionValidatorFactory::makeActionValidatorWithAction(A::subscribe), ok, 3, 3, 3, 3});
    rows.push_back({"parent unsubscribe", ParentSubscriptionActionValidatorFactory::makeActionValidatorWithAction(A::unsubscribe), ok, 8, 3, 3, 3});
    rows.push_back({"parent include", ParentSubscriptionActionValidatorFactory::makeActionValidatorWithAction(A::include), 2, ok, 2, 2, 2});
    rows.push_back({"parent exclude", ParentSubscriptionActionValidatorFactory::makeActionValidatorWithAction(A::exclude), 7, ok, 2, 2, 2});
    // Partial rules: include passes only for an excluded entry, exclude only for no entry or a
    // pending one. Subscribe is refused with 9 in every column.
    rows.push_back({"partial include", PartialSubscriptionActionValidatorFactory::makeActionValidatorWithAction(A::include), 4, 0, 0, ok, 0});
    rows.push_back({"partial exclude", PartialSubscriptionActionValidatorFactory::makeActionValidatorWithAction(A::exclude), ok, 6, ok, 5, 1});
    rows.push_back({"partial subscribe", PartialSubscriptionActionValidatorFactory::makeActionValidatorWithAction(A::subscribe), 9, 9, 9, 9, 9});
    for (const auto& row : rows) {
        // Unsubscribing stands in for the statuses without a column of their own. The path is the
        // same throughout, so the status alone makes the difference.
        std::vector<std::pair<std::optional<SubscribedPath>, int>> columns = {
            {std::nullopt, row.none},
            {entry("/a", S::synced), row.synced},
            {entry("/a", S::pending), row.pending},
            {entry("/a", S::excluded), row.excluded},
            {entry("/a", S::unsubscribing), row.other}};
        for (const auto& [subscription, expected] : columns) {
            auto result = row.validator->validateActionWithSubscribedPath(subscription);
            if (expected == ok) {
                EXPECT_TRUE(result.has_value()) << row.rule;
            } else {
                ASSERT_FALSE(result.has_value()) << row.rule;
                EXPECT_EQ(result.error().code, expected) << row.rule;
                // The message must be the shared text for that code, so a rule cannot word its
                // own.
                EXPECT_EQ(result.error().localizedDescription(), ActionError::text(static_cast<ActionError::Code>(expected)));
            }
        }
    }
}

TEST(CommandLineParamPathProvider, ResolvesThenRunsTheActionsValidators)
{
    // "/Shared/A/B" is pending inside the synced "/Shared/A", which lets the cases show which of
    // two enclosing subscriptions decides. The provider's callback captures this list by
    // reference, so the list has to outlive the provider.
    std::vector<SubscribedPath> subscriptions = {entry("/Shared/A", S::synced), entry("/Shared/A/Old", S::excluded),
                                                 entry("/Shared/A/B", S::pending), entry("/Private/ann/x", S::synced)};
    auto provider = DKCommandLineParamPathProviderFactory::commandLineParamPathProvider(
        [&](const std::string&) { return subscriptions; }, nullptr);
    // Without a cloud check every path the cloud would be asked about is refused as missing; these cases
    // stop before it.
    struct Case {
        const char* name;
        std::function<Expected<std::string>()> run;
        const char* refusal;
    };
    // The closures in the table capture this drive by reference, so it is declared before them and
    // must live until they have run.
    auto d = drive();
    // Refusals name the normalised path: "/Shared/" and "/shared" are both reported as "/Shared".
    // Including "/Shared/A/B/c" is refused because the nearest subscription, "/Shared/A/B", is
    // pending; the synced "/Shared/A" further up does not help. "/Shared/A/Docs" has a synced
    // parent, but it was never excluded, so there is nothing to include.
    const std::vector<Case> cases = {
        {"root", [&] { return provider->pathToSubscribeForPath("/", d); }, "/ cannot be subscribed"},
        {"shared with slash", [&] { return provider->pathToSubscribeForPath("/Shared/", d); }, "/Shared cannot be subscribed"},
        {"shared other case", [&] { return provider->pathToSubscribeForPath("/shared", d); }, "/Shared cannot be subscribed"},
        {"subscribed", [&] { return provider->pathToSubscribeForPath("/shared/a/", d); }, "Path is already subscribed"},
        {"excluded", [&] { return provider->pathToSubscribeForPath("/Shared/A/Old", d); }, "Cannot subscribe excluded path"},
        {"under a subscription", [&] { return provider->pathToSubscribeForPath("/Shared/A/New", d); }, "Parent is subscribed"},
        {"include a path not excluded", [&] { return provider->pathToIncludeForPath("/Shared/A/Docs", d); }, "Path is already included"},
        {"include under a pending subscription", [&] { return provider->pathToIncludeForPath("/Shared/A/B/c", d); }, "Parent is not subscribed"},
        {"exclude outside any subscription", [&] { return provider->pathToExcludeForPath("/Other/x", d); }, "Cannot exclude unsubscribed path"},
        {"exclude an excluded path", [&] { return provider->pathToExcludeForPath("/Shared/A/Old/", d); }, "Path is already excluded"},
        {"a cloud folder that does not exist", [&] { return provider->pathToSubscribeForPath("/Missing", d); },
         "Unable to subscribe path that doesn't exist"},
    };
    for (const auto& testCase : cases) {
        auto result = testCase.run();
        ASSERT_FALSE(result.has_value()) << testCase.name;
        EXPECT_EQ(result.error().localizedDescription(), testCase.refusal) << testCase.name;
    }

    // The result carries the spelling of the stored subscription, not that of the request.
    auto unsubscribe = provider->pathsToUnsubscribeForPath("/shared/a/", d);
    ASSERT_TRUE(unsubscribe.has_value());
    EXPECT_EQ(*unsubscribe, std::vector<std::string>{"/Shared/A"});
    EXPECT_EQ(provider->pathsToUnsubscribeForPath("/Nothing", d).error().localizedDescription(),
              "No subscription for the given path exists");
    // "/PRIVATE" is no subscription itself; the one found below it is returned.
    auto privateArea = provider->pathsToUnsubscribeForPath("/PRIVATE", d);
    ASSERT_TRUE(privateArea.has_value());
    EXPECT_EQ(*privateArea, std::vector<std::string>{"/Private/ann/x"});
    // "/Shared/A/B" has its own entry, but it lies under the synced "/Shared/A", and that refuses
    // the request.
    EXPECT_EQ(provider->pathsToUnsubscribeForPath("/Shared/A/B", d).error().localizedDescription(),
              "Cannot unsubscribe a child of subscribed path");
}

// The placeholder is recognised in lower and upper case and replaced by the drive's user name. For
// subscribing, the bare "/private" also leads to the user's own folder. Trailing slashes go, the
// root stays, and accents are composed.
TEST(CommandLineParamPathResolver, PlaceholderIsOnlyEverOnePlainComponent)
{
    EXPECT_EQ(*CommandLineParamPathResolver("/Private/::orvane_username::/Docs/", drive()).resolveCloudPath(), "/Private/ann/Docs");
    EXPECT_EQ(*CommandLineParamPathResolver("/private", drive()).resolveSubscribePath(), "/Private/ann");
    EXPECT_EQ(*CommandLineParamPathResolver("/", drive()).resolveCloudPath(), "/");
    EXPECT_EQ(*CommandLineParamPathResolver("/Cafe\xCC\x81/", drive()).resolveCloudPath(), "/Caf\xC3\xA9");
    // The name must be a single folder name. "a/b" would add a level, "../etc" and ".." would lead
    // out of the private area, and an empty name would leave the private area itself, so each is
    // refused.
    for (const auto* name : {"../etc", "a/b", "..", ""})
        EXPECT_FALSE(CommandLineParamPathResolver("/Private/::ORVANE_USERNAME::", drive(name)).resolveLocalPath().has_value()) << name;
    // Without a placeholder the user name is never looked at.
    EXPECT_TRUE(CommandLineParamPathResolver("/Docs", drive("a/b")).resolveCloudPath().has_value());
}

TEST(CommandLineParamPathProvider, LocalFolderIsCanonicalAndMustBeAFolder)
{
    TemporaryFolder folder{"offline-local"};
    std::filesystem::create_directories(folder.path() / "Work");
    std::ofstream(folder.path() / "file.txt") << "x";
    std::filesystem::create_directory_symlink(folder.path() / "Work", folder.path() / "link");
    auto provider = DKCommandLineParamPathProviderFactory::commandLineParamPathProvider(
        [](const std::string&) { return std::vector<SubscribedPath>{}; }, nullptr);
    // The path goes through the link to Work, back up with "..", and through the link again,
    // ending in a slash. It must come out as the one real path of Work.
    auto canonical = provider->localDirectoryPathForPath((folder.path() / "link" / ".." / "link/").string(), drive());
    ASSERT_TRUE(canonical.has_value()) << canonical.error().message;
    // The expected path is made canonical as well, since the temporary folder may itself be
    // reached through a link.
    EXPECT_EQ(*canonical, std::filesystem::canonical(folder.path() / "Work").string());
    EXPECT_EQ(provider->localDirectoryPathForPath((folder.path() / "file.txt").string(), drive()).error().localizedDescription(),
              "Local path does not refer to a folder");
    EXPECT_EQ(provider->localDirectoryPathForPath((folder.path() / "none").string(), drive()).error().localizedDescription(),
              "Local folder does not exist");
}

TEST(OfflineEngineReports, PathCodesAndBatchSummaries)
{
    // The engine's codes are mapped, not cast: 2 becomes status 4, 1 becomes 5, 8 becomes 7 and 0
    // becomes 6. Code 3 has no mapping, so "/e" goes to invalid and gets no status. The second
    // argument is the location id, expected again in each transfer record.
    auto decoded = DKOfflineServicePathStatusUpdateNotificationHandler::decodePathStatuses({{"/a", 2}, {"/b", 1}, {"/c", 8}, {"/d", 0}, {"/e", 3}}, 4);
    EXPECT_EQ(describe(decoded.statuses), (std::vector<std::string>{"/a:4", "/b:5", "/c:7", "/d:6"}));
    EXPECT_EQ(decoded.invalid, std::vector<std::string>{"/e"});
    // Collects the paths and, on the way, checks the direction and location id of each record.
    auto paths = [](const std::vector<OfflineTransferProgress>& records) {
        std::vector<std::string> texts;
        for (const auto& record : records) {
            texts.push_back(record.path);
            EXPECT_EQ(record.direction, 1);
            EXPECT_EQ(record.locationId, 4);
        }
        return texts;
    };
    // Codes 2, 8 and 0 end a transfer, while 1 leaves it pending. "/e" is pending too, although
    // its code was invalid.
    EXPECT_EQ(paths(decoded.pending), (std::vector<std::string>{"/b", "/e"}));
    EXPECT_EQ(paths(decoded.finished), (std::vector<std::string>{"/a", "/c", "/d"}));

    struct Case {
        const char* status;
        bool finished;
        SyncError error;
    };
    // A null status stands for a batch without a closing message, the one unfinished row. Being
    // finished does not depend on the error: unknown and memory_error close the batch while the
    // summary reports none.
    for (const auto& [status, finished, error] : std::vector<Case>{{nullptr, false, SyncError::none},
                                                                    {"success", true, SyncError::none},
                                                                    {"unknown", true, SyncError::none},
                                                                    {"memory_error", true, SyncError::none},
                                                                    {"no_snapshot", true, SyncError::missingSnapshot},
                                                                    {"insufficient_disk_space", true, SyncError::insufficientSpace},
                                                                    {"low_disk_space", true, SyncError::lowDiskSpace},
                                                                    {"certificate_error", true, SyncError::invalidCertificate},
                                                                    {"too_many_files", true, SyncError::filesLimit}}) {
        nlohmann::json params = {{"batch_id", 3}, {"drive_id", "D"}, {"upload", {{"remaining", 5}, {"ongoing", {{{"path", "/u"}}}}}},
                                 {"download", {{"remaining", 7}, {"ongoing", {{{"path", "/d"}}}}}}};
        if (status)
            params["end_of_sync_message"] = {{"status", status}};
        auto summary = DKOfflineServiceSyncStatusUpdateNotificationHandler::operationStatus(*OfflineServiceSyncStatusPayload::payloadFromParams(params));
        EXPECT_EQ(summary.isFinished, finished) << (status ? status : "none");
        EXPECT_EQ(summary.error, error) << (status ? status : "none");
        // Both directions are added up: 5 bytes to upload and 7 to download.
        EXPECT_EQ(summary.remainingBytes, 12);
        ASSERT_EQ(summary.transfersInProgress.size(), 2u);
        // Uploads are listed before downloads, so the first record has the upload direction and
        // the second is "/d".
        EXPECT_EQ(summary.transfersInProgress[0].direction, 1);
        EXPECT_EQ(summary.transfersInProgress[1].path, "/d");
    }
}

// The state depends on the folder's status and on the whole list. "/A" is partly synced because
// "/A/Old" is excluded below it; "/B" has no exclusion and is synced.
TEST(OfflineFoldersProvider, StatesOfTheListedFolders)
{
    std::vector<SubscribedPath> all = {entry("/A", S::itemSynced), entry("/A/Old", S::excluded), entry("/B", S::synced)};
    EXPECT_EQ(DKOfflineFoldersProvider::stateOf(all[0], all), OfflineFolderState::partiallySynced);
    EXPECT_EQ(DKOfflineFoldersProvider::stateOf(all[2], all), OfflineFolderState::synced);
    EXPECT_EQ(DKOfflineFoldersProvider::stateOf(entry("/C", S::unsubscribing), all), OfflineFolderState::unsubscribing);
    // Everything listed here shows as in progress, including failures and skipped items. Even the
    // partiallySynced status does so: the partial state comes from exclusions below the folder,
    // and "/C" has none.
    for (auto status : {S::none, S::pending, S::itemSyncing, S::itemSkipped, S::itemFailed, S::partiallySynced, S::stashed,
                        S::stashResolved, S::removed})
        EXPECT_EQ(DKOfflineFoldersProvider::stateOf(entry("/C", status), all), OfflineFolderState::syncInProgress);
}

TEST(DKFolderSizeProvider, CountsHiddenFilesInTheDrivesSyncFolderAndNeverLeavesIt)
{
    TemporaryFolder support{"offline-sizes"};
    // Subscribed paths are measured below .Sync and the drive id, so "/Docs" of "D-1" has to be
    // laid out exactly here.
    auto folder = support.path() / ".Sync" / "D-1" / "Docs";
    std::filesystem::create_directories(folder / "empty" / "deeper");
    std::ofstream(folder / "ten.txt") << "0123456789";
    std::ofstream(folder / ".hidden") << "12345";
    std::ofstream(support.path() / "secret") << "outside";
    DKFolderSizeProvider sizes(support.path().string());
    // 10 bytes in ten.txt and 5 in .hidden make 15; the nested empty folders add nothing.
    EXPECT_EQ(sizes.sizeForSubscribedPath(SubscribedPath("/Docs"), "D-1"), 15u);
    EXPECT_EQ(sizes.sizeForPath((folder / "empty").string()), 0u);
    EXPECT_EQ(sizes.sizeForSubscribedPath(SubscribedPath("/Missing"), "D-1"), 0u);
    // From .Sync/D-1, two steps up reach the support folder, where secret lies; without the
    // refusal its 7 bytes and the 15 of Docs would be counted. A drive id of ".." reaches the same
    // folder and also gives 0, the same answer as for a missing folder.
    EXPECT_EQ(sizes.sizeForSubscribedPath(SubscribedPath("/../../"), "D-1"), 0u);
    EXPECT_EQ(sizes.sizeForSubscribedPath(SubscribedPath("/"), ".."), 0u);
    // Measuring renames nothing.
    EXPECT_TRUE(std::filesystem::exists(folder));
}

TEST(ConnectedFolderNameProvider, FirstFreeSuffix)
{
    // The suffix is just the text that goes between the brackets, not the whole folder name.
    // Folders and plain files are listed apart because a file does not take a name.
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        std::string suffix;
    };
    // The plain word is tried first, then 1, 2 and so on, and the first free one wins: with the
    // plain name and 2 taken, the answer is 1. A lone "Connected 2" leaves the plain word free,
    // and "Connected 0" blocks nothing. "plan1 (Connected)" does count as taken for "Plan1", while
    // "project (connected)", with its suffix in lower case, does not for "Project".
    const std::vector<Case> cases = {
        {"empty", {}, {}, "Connected"},
        {"no match", {"Other"}, {}, "Connected"},
        {"plain taken", {"Project", "Project (Connected)"}, {}, "Connected 1"},
        {"gap reused", {"Project (Connected)", "Project (Connected 2)"}, {}, "Connected 1"},
        {"next", {"Project (Connected)", "Project (Connected 1)", "Project (Connected 2)"}, {}, "Connected 3"},
        {"only a numbered one", {"Project (Connected 2)"}, {}, "Connected"},
        {"other letter case", {"project (connected)"}, {}, "Connected"},
        {"a file is no folder", {}, {"Project (Connected)"}, "Connected"},
        {"zero", {"Project (Connected 0)", "Project (Connected)"}, {}, "Connected 1"},
        {"name with digits in other case", {"plan1 (Connected)", "Plan1 (Connected 2)"}, {}, "Connected 1"},
    };
    ConnectedFolderNameProvider provider("Connected");
    for (const auto& testCase : cases) {
        // A new folder for each row keeps the names of earlier rows from counting as taken.
        TemporaryFolder folder{"offline-names"};
        for (const auto& name : testCase.folders)
            std::filesystem::create_directories(folder.path() / name);
        for (const auto& name : testCase.files)
            std::ofstream(folder.path() / name) << "x";
        // The row is recognised by its name text, so the two must be changed together. Otherwise
        // it would ask for "Project", find no match and get "Connected" in place of "Connected 1".
        std::string name = std::string(testCase.name) == "name with digits in other case" ? "Plan1" : "Project";
        auto suffix = provider.nameWithDirectoryPath(folder.path().string(), name);
        ASSERT_TRUE(suffix.has_value()) << testCase.name;
        EXPECT_EQ(*suffix, testCase.suffix) << testCase.name;
    }
    // Characters with a meaning in patterns are plain text here.
    TemporaryFolder odd{"offline-names"};
    // The open bracket in the name has no partner, so using the name unescaped in a pattern would
    // break the match. Finding "Connected" taken shows that the name was matched literally.
    std::filesystem::create_directories(odd.path() / "Budget (2024 (Connected)");
    EXPECT_EQ(*provider.nameWithDirectoryPath(odd.path().string(), "Budget (2024"), "Connected 1");
    // A folder that cannot be listed is an error and not an empty one, which would have given
    // "Connected".
    EXPECT_FALSE(provider.nameWithDirectoryPath((odd.path() / "missing").string(), "x").has_value());
}

TEST(DKOfflineServiceTaskCompletedNotificationHandler, RefusesIncompleteReportsBeforeAskingTheCloud)
{
    // Built with null pointers, so each report has to be turned away before the handler needs what
    // they stand for.
    DKOfflineServiceTaskCompletedNotificationHandler handler({}, nullptr, nullptr);
    struct Case {
        nlohmann::json params;
        const char* text;
    };
    // The first two reports have no device id or a number in its place, and they share one refusal
    // text. The third has all members in the right types, passes that check and stops at the
    // drive, which is not known here.
    for (const auto& [params, text] : std::vector<Case>{
             {{{"drive_id", "D"}, {"remote_action_id", "A"}}, "Sync servcice API incorrect response"},
             {{{"drive_id", "D"}, {"device_id", 5}, {"remote_action_id", "A"}}, "Sync servcice API incorrect response"},
             {{{"drive_id", "D"}, {"device_id", "V"}, {"remote_action_id", "A"}, {"success", true}}, "Drive not found"},
         }) {
        auto handled = handler.handle(params);
        ASSERT_FALSE(handled.has_value()) << params;
        EXPECT_EQ(handled.error().message, text) << params;
        // Both kinds of refusal carry the handler's own error domain, so the text is what tells
        // them apart.
        EXPECT_EQ(handled.error().domain, DKOfflineServiceTaskCompletedNotificationHandler::kErrorDomain);
    }
}
