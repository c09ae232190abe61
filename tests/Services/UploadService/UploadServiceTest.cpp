// The upload service as the daemons and the Finder extension meet it, over the real IPC server: a snapshot
// replaces a drive's lists, a progress report changes them by its rules (limits, one entry a path, a
// failure reported again keeps its place) and is answered by "upload_status"; the migrated files are kept
// in the store, sent at the mount and cleared once the daemon's snapshot came; and the reason codes of
// the daemons' names and the engine's skip codes; the upload texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"
#include "Common/Uploads/UploadStrings.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/UploadService/DKUploadReasonCodes.h"
#include "Platform/KeyedArchive/KeyedArchiveEncoder.h"
#include "Services/UploadService/DKUploadService.h"
#include "Services/UploadService/DKUploadServiceEvents.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

// The answer expected for each report. It shows that the call was handled, not that anything
// changed: a report without a drive gets it too, so the tests check the service's state
// separately.
const nlohmann::json kOk = {{"status", "ok"}};

// Keeps the server's notifications in order of arrival. They come in apart from the replies to
// calls, so a test waits until the wanted one is listed before reading it; the mutex covers that
// overlap.
class RecordingClient final : public OrvaneDriveClientDelegate {
public:
    void orvaneDriveClientDidReceiveNotification(OrvaneDriveClient&,
                                                 const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override
    {
        std::lock_guard lock(m_mutex);
        m_received.emplace_back(notification->name().value_or(""), notification->params());
    }
    // Filters by method name and copies the params, keeping their order, so index 0 is the first
    // notification of that name. The result is a snapshot: a test that waits must call this again
    // each time.
    std::vector<nlohmann::json> of(const std::string& name) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<nlohmann::json> found;
        for (const auto& [method, params] : m_received)
            if (method == name)
                found.push_back(params);
        return found;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, nlohmann::json>> m_received;
};

// Member order matters: ipc is initialised from folder's path, so folder must be declared first.
// Members are destroyed in reverse, which also keeps the folder in place until the client, the
// service and the server are gone.
struct UploadWorld {
    TemporaryFolder folder{"orvane-uploads"};
    TestIPCServer ipc{folder.path()};
    std::shared_ptr<OVListenersDispatcher> listeners = OVListenersDispatcher::create();
    std::shared_ptr<DKUploadService> service;
    std::shared_ptr<OrvaneDriveClient> daemon;
    std::shared_ptr<RecordingClient> received = std::make_shared<RecordingClient>();

    // Builds the chain in order: the service becomes the dispatcher's delegate for its prefix
    // before the server starts, so no request can arrive without a handler, and the client
    // connects last. It returns false on failure, so tests wrap it in ASSERT_TRUE. Notifications
    // are recorded from setDelegate on.
    bool start()
    {
        DKUploadService::Collaborators parts;
        parts.server = ipc.server;
        parts.listenersDispatcher = listeners;
        // The tests on this world store migrated paths, which are plain strings, so an empty table
        // of archive classes is enough.
        parts.dataStorage = DKDataStorage::storageWithStoragePath(folder.path() / "RecentlyUploaded.plist", KeyedArchiveClasses{});
        service = DKUploadService::create(parts);
        ipc.dispatcher->setDelegate(service, DKUploadService::kPrefix);
        if (!ipc.start() || !service->start())
            return false;
        daemon = ipc.connectClient();
        if (!daemon)
            return false;
        daemon->setDelegate(received);
        return true;
    }
    // Adds the drive D1 to the params, replacing any driveId passed in; params must therefore be a
    // JSON object. A test that wants a report without a drive has to use callAndWait directly.
    std::optional<nlohmann::json> call(const std::string& method, nlohmann::json params)
    {
        params["driveId"] = "D1";
        return callAndWait(*daemon, method, params);
    }
    std::vector<std::string> paths(const std::vector<DKUploadResult>& results)
    {
        std::vector<std::string> found;
        for (const auto& result : results)
            found.push_back(result.path());
        return found;
    }
};

// Builds one recently uploaded item as a daemon reports it. The timestamp is the same for all
// items, so the order the tests see comes from the order of reporting, not from the dates.
nlohmann::json uploaded(const std::string& path) { return {{"path", path}, {"entryId", "e-" + path}, {"timestamp", 1700000000}}; }

}  // namespace

TEST(UploadReasonCodes, DaemonNamesAndEngineSkipCodesMeetOnOneScale)
{
    struct NameCase {
        std::optional<std::string> name;
        size_t pathLength;
        int64_t code;
    };
    // No name at all gives 0, while a name that isn't recognised gives 10, the same as "unknown".
    // The length counts for "unsupportedCharacters": up to 199 characters it is 6, at 200 it
    // becomes 12.
    for (const auto& entry : std::vector<NameCase>{{std::nullopt, 5, 0},
                                                   {"insufficientPermissions", 5, 1},
                                                   {"fileInUse", 5, 8},
                                                   {"excluded", 5, 14},
                                                   {"serverTooBusy", 5, 20},
                                                   {"unknown", 5, 10},
                                                   {"somethingNew", 5, 10},
                                                   {"unsupportedCharacters", 199, 6},
                                                   {"unsupportedCharacters", 200, 12}}) {
        // Makes a path of exactly pathLength characters, the slash included: 200 gives "/" and 199
        // letters. The length must be at least 1, or the unsigned subtraction wraps.
        std::string path = "/" + std::string(entry.pathLength - 1, 'a');
        EXPECT_EQ(DKUploadReasonCodes::codeForDaemonReasonName(entry.name, path), entry.code)
            << entry.name.value_or("none") << " " << entry.pathLength;
    }
    struct SkipCase {
        int64_t skipCode, opInfo, code;
    };
    // The second number decides between two meanings of one skip code: 30005 gives 13 with 11 and
    // 7 with 12. Codes without a meaning of their own, such as 0, -40 and 70000, end at 10.
    for (const auto& entry : std::vector<SkipCase>{{20001, 0, 8},  {20004, 0, 2},  {30005, 11, 13}, {30005, 12, 7}, {40, 0, 9},
                                                   {0, 0, 10},     {10101, 0, 18}, {10100, 0, 4},   {20002, 0, 1},  {30006, 0, 3},
                                                   {20008, 0, 14}, {-40, 0, 10},   {70000, 0, 10}}) {
        EXPECT_EQ(DKUploadReasonCodes::codeForEngineSkipCode(entry.skipCode, entry.opInfo), entry.code) << entry.skipCode;
    }
    // A separate filter from the mapping above: some skip codes are not to be reported at all,
    // while a negative one passes and would get a code from the mapping.
    EXPECT_FALSE(DKUploadReasonCodes::shouldIncludeEngineSkipCode(50000));
    EXPECT_FALSE(DKUploadReasonCodes::shouldIncludeEngineSkipCode(10002));
    EXPECT_TRUE(DKUploadReasonCodes::shouldIncludeEngineSkipCode(-5));
    // The reason a user reads: lockedFile for a file in use, excluded for code 14, unknown outside 1-20.
    EXPECT_EQ(DKUploadReasonCodes::skipReasonText(DKUploadReasonCodes::skipReasonForCode(8)), "Locked File");
    EXPECT_EQ(DKUploadReasonCodes::skipReasonText(DKUploadReasonCodes::skipReasonForCode(1)), "Insufficient permissions");
    // Reasons are on a scale of their own, not the codes' scale: code 14 becomes reason 5.
    EXPECT_EQ(DKUploadReasonCodes::skipReasonForCode(14), 5);
    EXPECT_EQ(DKUploadReasonCodes::skipReasonForCode(21), 0);
    // 19 lies inside 1-20 and still ends at 0, so being in range doesn't guarantee a specific
    // reason.
    EXPECT_EQ(DKUploadReasonCodes::skipReasonForCode(19), 0);
}

// Runs as one long story on drive D1: each step starts from the lists the previous one left, so
// moving or removing a step changes the numbers expected later.
TEST(UploadService, ASnapshotReplacesTheListsAndProgressChangesThemByItsRules)
{
    UploadWorld world;
    ASSERT_TRUE(world.start());
    nlohmann::json recent = nlohmann::json::array();
    // Fills the list with /r0 to /r49. Fifty is above the 20 that a short list may grow to, which
    // lets the next report show that a longer list keeps its own length.
    for (int index = 0; index < 50; ++index)
        recent.push_back(uploaded("/r" + std::to_string(index)));
    EXPECT_EQ(world.call("upload_didReceiveInitialProgress",
                         {{"recentlyUploaded", recent},
                          {"skippedFiles", {{{"path", "/x.tmp"}, {"skip_reason", "excluded"}}, {{"path", "/big"}, {"skip_reason", "fileIsTooLarge"}}}}}),
              kOk);
    EXPECT_EQ(world.service->recentlyUploadedForDriveId("D1").size(), 50u);
    // The notification travels apart from the reply, so an answered call doesn't mean that it has
    // arrived yet.
    ASSERT_TRUE(waitFor([&] { return !world.received->of("upload_skipped_files").empty(); }));
    // The snapshot's skipped files are announced in two lists: the one skipped as excluded goes to
    // excludedPaths, the other to skippedPaths.
    EXPECT_EQ(world.received->of("upload_skipped_files")[0],
              (nlohmann::json{{"driveId", "D1"}, {"skippedPaths", {"/big"}}, {"excludedPaths", {"/x.tmp"}}}));

    // One more upload of a long list drops the oldest; a failure again with its reason keeps its place
    // and first time; with another reason it moves to the end; a transfer under another letter case is
    // the same transfer.
    auto before = world.service->uploadFailuresForDriveId("D1")[0].originalTimestamp();
    EXPECT_EQ(world.call("upload_didReceiveProgress",
                         {{"recentlyUploaded", {{"updated", {uploaded("/new")}}}},
                          {"skippedFiles", {{"updated", {{{"path", "/X.TMP"}, {"skip_reason", "excluded"}}, {{"path", "/big"}, {"skip_reason", "outOfSpace"}}}}}},
                          {"uploadingFiles", {{"updated", {{{"path", "/up"}, {"status", "waiting"}, {"bytesSent", 0}, {"bytesToSend", 10}}}}}}}),
              kOk);
    auto recentNow = world.service->recentlyUploadedForDriveId("D1");
    ASSERT_EQ(recentNow.size(), 50u);
    // 50 entries plus /new would be 51, so /r0 at the front went and /r1 is now the oldest. New
    // uploads join at the back.
    EXPECT_EQ(recentNow.front().path(), "/r1");
    EXPECT_EQ(recentNow.back().path(), "/new");
    auto failures = world.service->uploadFailuresForDriveId("D1");
    // The report said /X.TMP, but the entry keeps the spelling it was first listed under. It was
    // matched without regard to case, otherwise there would be three failures.
    EXPECT_EQ(world.paths(failures), (std::vector<std::string>{"/x.tmp", "/big"}));
    EXPECT_EQ(failures[0].originalTimestamp(), before);
    // A repeated failure carries two times: the original one stays, while this one moves on to the
    // latest report.
    EXPECT_GT(failures[0].timestamp(), before);
    // The reason is replaced as well: /big was too large in the snapshot and is now out of space,
    // code 17.
    EXPECT_EQ(failures[1].reason(), 17);
    EXPECT_EQ(world.call("upload_didReceiveProgress",
                         {{"uploadingFiles", {{"updated", {{{"path", "/UP"}, {"status", "started"}, {"bytesSent", 5}, {"bytesToSend", 10}}}}}}}),
              kOk);
    auto scheduled = world.service->scheduledUploadsForDriveId("D1");
    // /UP found the waiting /up and updated it: one transfer, now started, at 5 of 10 bytes, so
    // 0.5.
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_TRUE(scheduled[0].started());
    EXPECT_DOUBLE_EQ(scheduled[0].progress(), 0.5);
    // One status for each of the two progress reports; the snapshot sent none, or the count would
    // go past 2.
    ASSERT_TRUE(waitFor([&] { return world.received->of("upload_status").size() == 2; }));
    auto statuses = world.received->of("upload_status");
    EXPECT_EQ(statuses[0]["created"], (nlohmann::json::array({{{"driveId", "D1"}, {"path", "/up"}}})));
    // The first report ended three files: the upload /new and the two failures. The excluded one
    // is second and is marked with 1.
    EXPECT_EQ(statuses[0]["finished"].size(), 3u);
    EXPECT_EQ(statuses[0]["finished"][1]["excluded"], 1);
    EXPECT_EQ(statuses[1]["created"], nlohmann::json::array()) << "the same transfer under another case";

    // Removed entries go; a removed skip is announced first.
    EXPECT_EQ(world.call("upload_didReceiveProgress", {{"skippedFiles", {{"removed", {"/big"}}}}, {"uploadingFiles", {{"removed", {"/up"}}}}}), kOk);
    // The removal names only /big, so the other failure stays.
    EXPECT_EQ(world.paths(world.service->uploadFailuresForDriveId("D1")), (std::vector<std::string>{"/x.tmp"}));
    EXPECT_TRUE(world.service->scheduledUploadsForDriveId("D1").empty());
    ASSERT_TRUE(waitFor([&] { return world.received->of("upload_skipped_files_removed").size() == 1; }));
    EXPECT_EQ(world.received->of("upload_skipped_files_removed")[0], (nlohmann::json{{"driveId", "D1"}, {"paths", {"/big"}}}));

    // A short list grows to 20 and then keeps that length.
    world.call("upload_didReceiveInitialProgress", {{"recentlyUploaded", nlohmann::json::array()}});
    // /n0 to /n19 fill the list to 20; /n20 then pushes out /n0, so /n1 is at the front. With the
    // 50 kept earlier, this shows the limit as the larger of 20 and the list's present length.
    for (int index = 0; index < 21; ++index)
        world.call("upload_didReceiveProgress", {{"recentlyUploaded", {{"updated", {uploaded("/n" + std::to_string(index))}}}}});
    auto grown = world.service->recentlyUploadedForDriveId("D1");
    ASSERT_EQ(grown.size(), 20u);
    EXPECT_EQ(grown.front().path(), "/n1");
    // A report without a drive changes nothing.
    EXPECT_EQ(callAndWait(*world.daemon, "upload_didReceiveInitialProgress", {{"recentlyUploaded", nlohmann::json::array()}}), kOk);
    // Had the report been taken for D1, its empty list would have cleared these 20 entries.
    EXPECT_EQ(world.service->recentlyUploadedForDriveId("D1").size(), 20u);
}

TEST(UploadService, MigratedFilesAreKeptSentAtTheMountAndClearedOnlyOnceTheDaemonReported)
{
    UploadWorld world;
    ASSERT_TRUE(world.start());
    // /a is passed twice and stored once. The service adds and removes by path, so the list works
    // as a set that keeps its order.
    world.service->addMigratedFiles({"/a", "/b", "/a"}, "D1");
    world.service->removeMigratedFiles({"/b"}, "D1");
    EXPECT_EQ(world.service->migratedFilesForDriveId("D1"), std::vector<std::string>{"/a"});
    // A service over the same store (a restart) finds them.
    auto reopened = DKUploadService::create({nullptr, nullptr,
                                             DKDataStorage::storageWithStoragePath(world.folder.path() / "RecentlyUploaded.plist",
                                                                                   KeyedArchiveClasses{})});
    // The first service is still running, so its changes must have reached the file at once and
    // not at shutdown. The second one needs no server or dispatcher, because it is only asked for
    // what the store holds.
    EXPECT_EQ(reopened->migratedFilesForDriveId("D1"), std::vector<std::string>{"/a"});

    auto drive = Drive::make("Work", "D1", "/m", "", "jo", "d", "d", "dev", "", 7);
    // Hands the event to the service directly instead of firing it on the bus, as the removal
    // further down does.
    world.service->listenersDispatcherDidFireEvent(std::make_shared<DrivesServiceMountedDriveEvent>(drive, nullptr));
    ASSERT_TRUE(waitFor([&] { return !world.received->of("upload_fetchInitialState").empty(); }));
    // Read without a wait of its own: once the request for the initial state has arrived, the
    // migrated files must have arrived too. The service therefore has to send them first.
    EXPECT_EQ(world.received->of("upload_migratedFiles").at(0), (nlohmann::json{{"driveId", "D1"}, {"paths", {"/a"}}}));
    EXPECT_EQ(world.service->migratedFilesForDriveId("D1"), std::vector<std::string>{"/a"}) << "no daemon has reported yet";
    // The snapshot holds nothing but the drive id that call() adds. Even without lists it counts
    // as the daemon's report and triggers the clearing.
    EXPECT_EQ(world.call("upload_didReceiveInitialProgress", nlohmann::json::object()), kOk);
    EXPECT_TRUE(world.service->migratedFilesForDriveId("D1").empty());
    ASSERT_TRUE(waitFor([&] { return world.received->of("upload_migratedFiles").size() == 2; }));
    // The second message still names /a: the paths are sent once more, as they were before the
    // list was cleared.
    EXPECT_EQ(world.received->of("upload_migratedFiles")[1], (nlohmann::json{{"driveId", "D1"}, {"paths", {"/a"}}}));
    auto again = DKUploadService::create({nullptr, nullptr,
                                          DKDataStorage::storageWithStoragePath(world.folder.path() / "RecentlyUploaded.plist",
                                                                                KeyedArchiveClasses{})});
    // A further service over the same file finds nothing, so the clearing was saved and not just
    // done in memory.
    EXPECT_TRUE(again->migratedFilesForDriveId("D1").empty());

    // A removed drive loses its failures and transfers, not its recent uploads.
    world.call("upload_didReceiveProgress", {{"recentlyUploaded", {{"updated", {uploaded("/r")}}}},
                                             {"skippedFiles", {{"updated", {{{"path", "/s"}}}}}}});
    world.service->listenersDispatcherDidFireEvent(std::make_shared<DrivesServiceRemovedDriveEvent>(drive, nullptr));
    // Checked straight after the event, with no wait, so the service must drop the failures before
    // its handler returns. The skip reported just before had no reason, which is allowed.
    EXPECT_TRUE(world.service->uploadFailuresForDriveId("D1").empty());
    EXPECT_EQ(world.service->recentlyUploadedForDriveId("D1").size(), 1u);
}

// A folder made available offline hands its files to the sync engine: the daemon is told to give up the
// failed uploads at or below it (whole path components, any letter case), which stay listed until it
// reports them removed; failures elsewhere and other drives' are untouched.
// Every upload that ends is reported as removed from the uploading files, and its path is taken from the
// migrated files: the store is written (and synced) only when the list lost a path, not for every report.
TEST(UploadService, AnEndedUploadThatIsNoMigratedFileLeavesTheStoreAsItWas)
{
    UploadWorld world;
    ASSERT_TRUE(world.start());
    world.service->addMigratedFiles({"/a"}, "D1");
    const auto store = world.folder.path() / "RecentlyUploaded.plist";
    // Tells whether the file was written: replacing it changes the inode, writing in place changes
    // the modification time. A missing file gives {0, 0}.
    auto identity = [&] {
        struct stat status {};
        return ::stat(store.c_str(), &status) == 0 ? std::pair{status.st_ino, status.st_mtim.tv_nsec} : std::pair<ino_t, long>{0, 0};
    };
    const auto written = identity();
    // Without this check a missing store would give {0, 0} both times, and the comparison below
    // would pass without showing anything.
    ASSERT_NE(written.first, 0u);
    EXPECT_EQ(world.call("upload_didReceiveProgress", {{"uploadingFiles", {{"removed", {"/other"}}}}}), kOk);
    // /other was not in the migrated list, so the list lost nothing and the file must be the very
    // same one. The reply has already come, so a write made while handling the report would show
    // here.
    EXPECT_EQ(identity(), written);
    EXPECT_EQ(world.service->migratedFilesForDriveId("D1"), std::vector<std::string>{"/a"});
    EXPECT_EQ(world.call("upload_didReceiveProgress", {{"uploadingFiles", {{"removed", {"/a"}}}}}), kOk);
    // /a was in the list, so this time the path goes, and the reopened store below shows that the
    // change was saved.
    EXPECT_TRUE(world.service->migratedFilesForDriveId("D1").empty());
    auto reopened = DKUploadService::create({nullptr, nullptr, DKDataStorage::storageWithStoragePath(store, KeyedArchiveClasses{})});
    EXPECT_TRUE(reopened->migratedFilesForDriveId("D1").empty());
}

TEST(UploadService, FailuresBelowAFolderMadeAvailableOfflineBecomeMigratedFiles)
{
    UploadWorld world;
    ASSERT_TRUE(world.start());
    nlohmann::json failed = nlohmann::json::array();
    // The five paths cover the edges of "below /Docs": a child, a deeper child in another letter
    // case, the folder itself, a sibling that merely starts with the same letters (/Docs2) and an
    // unrelated one. The first three should match.
    for (const auto* path : {"/Docs/a.txt", "/docs/Deep/b.txt", "/Docs", "/Docs2/c.txt", "/Other/d.txt"})
        failed.push_back({{"path", path}, {"skip_reason", "excluded"}});
    EXPECT_EQ(world.call("upload_didReceiveProgress", {{"skippedFiles", {{"updated", failed}}}}), kOk);
    // Fired on the bus, not handed to the service, so this also needs the service to have
    // subscribed to the event when it was created or started.
    world.listeners->fireEvent(std::make_shared<DKOfflineServiceSubscribtionAddedEvent>("D1", "/Docs"));
    ASSERT_TRUE(waitFor([&] { return !world.received->of("upload_migratedFiles").empty(); }));
    // Keeps the failures' own order and spelling: /docs/Deep/b.txt isn't rewritten to match the
    // folder's /Docs.
    EXPECT_EQ(world.service->migratedFilesForDriveId("D1"), (std::vector<std::string>{"/Docs/a.txt", "/docs/Deep/b.txt", "/Docs"}));
    EXPECT_EQ(world.received->of("upload_migratedFiles").back(),
              (nlohmann::json{{"driveId", "D1"}, {"paths", {"/Docs/a.txt", "/docs/Deep/b.txt", "/Docs"}}}));
    // All five failures are still listed: handing files over does not remove them here, since that
    // waits for the daemon's own report.
    EXPECT_EQ(world.service->uploadFailuresForDriveId("D1").size(), 5u);
    // The same folder on drive D2. The failures belong to D1, so nothing may be taken over for D2.
    world.service->listenersDispatcherDidFireEvent(std::make_shared<DKOfflineServiceSubscribtionAddedEvent>("D2", "/Docs"));
    EXPECT_TRUE(world.service->migratedFilesForDriveId("D2").empty());
}

TEST(UploadEntry, RowsTheirProgressAndTheirJSONForms)
{
    // 978307200 is the start of 2001 (UTC) in Unix seconds, so this moment is 100 seconds after it
    // and should be written as 100.0 in the entry's JSON.
    auto at = std::chrono::system_clock::time_point(std::chrono::seconds(978307200 + 100));
    // 50 of 200 bytes is 0.25. A total of 0 must give 0 and not a division by zero, and a pending
    // item has the same state as a transfer at 0.
    EXPECT_EQ(UploadEntry::transferingWithPath("/a", "D", 50, 200, at)->state(), UploadState::transfering(0.25));
    EXPECT_EQ(UploadEntry::transferingWithPath("/a", "D", 50, 0, at)->state(), UploadState::transfering(0));
    EXPECT_EQ(UploadEntry::pendingItemWithPath("/a", "D", at)->state(), UploadState::transfering(0));
    // The values just outside the range are refused with an empty optional, so callers must check
    // before dereferencing. 20, the upper end, is accepted in the table below.
    EXPECT_FALSE(UploadFailureReason::fromRawValue(21));
    EXPECT_FALSE(UploadFailureReason::fromRawValue(-1));

    // Each state reads back equal; a "transfered" state writes its base alone.
    for (const auto& state : {UploadState::failed(*UploadFailureReason::fromRawValue(8)), UploadState::transfering(0.5),
                              UploadState::transfered()}) {
        auto read = UploadState::fromJSON(state.toJSON());
        ASSERT_TRUE(read) << state.toJSON().dump();
        EXPECT_EQ(*read, state);
    }
    EXPECT_EQ(UploadState::transfered().toJSON(), (nlohmann::json{{"base", "transfered"}}));
    // Only the field that the base needs is checked. "failed" needs a reason in range and
    // "transfering" needs a progress; a field belonging to another state is skipped even when its
    // type is wrong, as with the text "ignored". A missing or unknown base, or JSON that is no
    // object, reads as nothing.
    struct Case {
        nlohmann::json json;
        bool reads;
    } cases[] = {
        {{{"base", "failed"}}, false},
        {{{"base", "failed"}, {"reason", 21}}, false},
        {{{"base", "failed"}, {"reason", 20}, {"progress", "ignored"}}, true},
        {{{"base", "transfering"}}, false},
        {{{"base", "transfered"}, {"reason", "ignored"}}, true},
        {{{"base", "uploaded"}}, false},
        {{{"progress", 1}}, false},
        {nlohmann::json::array(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UploadState::fromJSON(c.json).has_value(), c.reads) << c.json.dump();

    // The entry's date counts from 2001; every key is needed.
    auto entry = UploadEntry::failedItemWithPath("/f.txt", "D1", 14, at);
    EXPECT_EQ(entry->toJSON()["timestamp"], 100.0);
    auto read = UploadEntry::fromJSON(entry->toJSON());
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)->path(), "/f.txt");
    EXPECT_EQ((*read)->driveId(), "D1");
    EXPECT_EQ((*read)->state(), entry->state());
    EXPECT_EQ((*read)->timestamp(), at);
    // Starts from a fresh JSON each round, so exactly one key is missing at a time and a failure
    // names the key that was not required.
    for (const auto* key : {"path", "driveId", "state", "timestamp"}) {
        auto json = entry->toJSON();
        json.erase(key);
        EXPECT_FALSE(UploadEntry::fromJSON(json)) << key;
    }
}

TEST(UploadService, ObserversHearTheDrivesRowsAfterEachReportWhileTheirTokenLives)
{
    UploadWorld world;
    ASSERT_TRUE(world.start());
    std::mutex mutex;
    std::vector<std::vector<std::shared_ptr<const UploadEntry>>> heard;
    // The callback captures the mutex and the list by reference. The token is declared after both,
    // so it is destroyed first and the subscription ends before they do.
    auto token = world.service->observe([&](const std::vector<std::shared_ptr<const UploadEntry>>& entries) {
        std::lock_guard lock(mutex);
        heard.push_back(entries);
    });
    EXPECT_EQ(world.call("upload_didReceiveProgress",
                         {{"recentlyUploaded", {{"updated", {uploaded("/done.txt")}}}},
                          {"skippedFiles", {{"updated", {{{"path", "/bad.txt"}, {"skip_reason", "excluded"}}}}}},
                          {"uploadingFiles", {{"updated", {{{"path", "/up.txt"}, {"bytesSent", 1}, {"bytesToSend", 4}, {"status", "started"}},
                                                           {{"path", "/wait.txt"}, {"bytesSent", 0}, {"bytesToSend", 9}, {"status", "waiting"}}}}}}}),
              kOk);
    {
        std::lock_guard lock(mutex);
        // No wait is needed: the observer must have been called before the reply to the report was
        // sent. One report that touches three lists gives one call, not three.
        ASSERT_EQ(heard.size(), 1u);
        const auto& rows = heard[0];
        ASSERT_EQ(rows.size(), 4u);
        // The rows come by kind, not in the order of the report: failures first, then transfers,
        // then finished uploads. The report lists the finished upload first and it still comes
        // last.
        EXPECT_EQ(rows[0]->path(), "/bad.txt");
        EXPECT_EQ(rows[0]->state(), UploadState::failed(*UploadFailureReason::fromRawValue(DKUploadReasonCodes::kExcluded)));
        EXPECT_EQ(rows[1]->path(), "/up.txt");
        // 1 of 4 bytes. The waiting transfer below has sent nothing and shows the same state at 0;
        // there is no separate state for waiting.
        EXPECT_EQ(rows[1]->state(), UploadState::transfering(0.25));
        EXPECT_EQ(rows[2]->path(), "/wait.txt");
        EXPECT_EQ(rows[2]->state(), UploadState::transfering(0));
        EXPECT_EQ(rows[3]->path(), "/done.txt");
        EXPECT_EQ(rows[3]->state(), UploadState::transfered());
        for (const auto& row : rows)
            EXPECT_EQ(row->driveId(), "D1");
    }
    EXPECT_EQ(world.call("upload_didReceiveInitialProgress", nlohmann::json::object()), kOk);
    {
        // The lock is held just for this block. Keeping it during the next call could block the
        // observer while the test waits for a reply that comes after it.
        std::lock_guard lock(mutex);
        EXPECT_EQ(heard.size(), 2u);
    }
    // Dropping the token ends the subscription: the next report is answered as before, but the
    // count stays at 2.
    token.reset();
    EXPECT_EQ(world.call("upload_didReceiveInitialProgress", nlohmann::json::object()), kOk);
    std::lock_guard lock(mutex);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(UploadStrings, DefaultsAndTheirArgument)
{
    EXPECT_EQ(UploadStrings::notificationUploadFailed(), "Unable to upload.");
    EXPECT_EQ(UploadStrings::serverTooBusy(), "There is an unusual amount of traffic in our servers. Please try again in few minutes.");
    EXPECT_EQ(UploadStrings::problemOccured(), "Please check if file is locked by another user.");
    EXPECT_EQ(UploadStrings::conflictsInCloud(), "Version conflict detected.");
    // The English defaults show their argument in place of the X (a user reads the size, not a letter);
    // a translated format takes it at its placeholder.
    EXPECT_EQ(UploadStrings::sizeLimitWithSize(1024), "File size can't exceed 1024 MB.");
    EXPECT_EQ(UploadStrings::conflictSavedAsFilename("a (conflict).txt"), "Your changes have been saved to 'a (conflict).txt'.");
    // The argument itself contains an X and arrives intact, so the inserted text must not be
    // searched for a place to fill again.
    EXPECT_EQ(UploadStrings::itemUploadFailedForFilename("X.txt"), "Unable to upload 'X.txt'.");
    EXPECT_EQ(UploadStrings::formatted("Datei über %@ MB", "5"), "Datei über 5 MB");
    // A placeholder takes precedence over the letter: %d receives the 5 and the X in brackets
    // stays.
    EXPECT_EQ(UploadStrings::formatted("max %d MB (X)", "5"), "max 5 MB (X)");
}

namespace {

// Counts the upload service's bus events, with the scheduled uploads of the last one.
class UploadEventsListener final : public OVEventListener {
public:
    // Sorts the bus events by their type and ignores others. The lock is needed because events can
    // arrive on another thread while the test is polling the counts.
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        std::lock_guard lock(m_mutex);
        if (std::dynamic_pointer_cast<const DKUploadServiceDidUpdateRecentlyUploadedEvent>(event))
            ++m_recent;
        if (auto scheduled = std::dynamic_pointer_cast<const DKUploadServiceDidUpdateScheduledUploadsEvent>(event)) {
            ++m_scheduled;
            m_lastDrive = scheduled->driveId;
            m_lastUploads = scheduled->uploads.size();
        }
        // Keeps one entry for each event, so the vector's length is the number of failure events
        // and not the number of failures.
        if (auto failed = std::dynamic_pointer_cast<const DKUploadServiceDidUpdateFailedUploadsEvent>(event))
            m_failedLists.push_back(failed->uploadFailures.size());
    }
    std::vector<std::size_t> failedLists() const
    {
        std::lock_guard lock(m_mutex);
        return m_failedLists;
    }
    // Returns all four values under one lock, so the drive and the number of uploads belong to the
    // same moment as the counts.
    std::tuple<int, int, std::string, std::size_t> counts() const
    {
        std::lock_guard lock(m_mutex);
        return {m_recent, m_scheduled, m_lastDrive, m_lastUploads};
    }

private:
    mutable std::mutex m_mutex;
    int m_recent = 0;
    int m_scheduled = 0;
    std::string m_lastDrive;
    std::size_t m_lastUploads = 0;
    std::vector<std::size_t> m_failedLists;  // the size of each failures event's list
};

}  // namespace

TEST(UploadService, ReportsAnnounceTheStoredRecentAndScheduledUploadsOnTheBus)
{
    UploadWorld world;
    auto listener = std::make_shared<UploadEventsListener>();
    // Registered before the service starts, so that the events of the very first report are
    // counted.
    world.listeners->addListener(listener, OVEventType::of<DKUploadServiceDidUpdateRecentlyUploadedEvent>());
    world.listeners->addListener(listener, OVEventType::of<DKUploadServiceDidUpdateScheduledUploadsEvent>());
    world.listeners->addListener(listener, OVEventType::of<DKUploadServiceDidUpdateFailedUploadsEvent>());
    ASSERT_TRUE(world.start());
    EXPECT_EQ(world.call("upload_didReceiveInitialProgress", {{"recentlyUploaded", {uploaded("/a")}}}), kOk);
    // Waits for exactly 1: the snapshot announces the recent uploads once.
    ASSERT_TRUE(waitFor([&] { return std::get<0>(listener->counts()) == 1; }));
    EXPECT_EQ(world.call("upload_didReceiveProgress",
                         {{"uploadingFiles", {{"updated", {{{"path", "/up"}, {"status", "started"}, {"bytesSent", 4}, {"bytesToSend", 10}}}}}}}),
              kOk);
    // The progress report carries no recent uploads, yet the stored list is announced again, which
    // makes 2. The scheduled count is 1 because the snapshot, which had no uploading files,
    // announced none.
    ASSERT_TRUE(waitFor([&] { return std::get<0>(listener->counts()) == 2 && std::get<1>(listener->counts()) == 1; }));
    auto [recent, scheduled, drive, uploads] = listener->counts();
    EXPECT_EQ(drive, "D1");
    EXPECT_EQ(uploads, 1u);
    // Each report announces the drive's whole failures list too (the sync-status service counts them).
    EXPECT_TRUE(waitFor([&] { return listener->failedLists().size() == 2; })) << listener->failedLists().size();
}

TEST(FileTransferProgress, OneTransferAPathWhateverItsCaseOrDirectionAndCopiesKeepTheRest)
{
    auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    // 512 of 2048 bytes with location 42 and direction 1, not started. The second transfer differs
    // in all of these and shares only the path, apart from its letter case.
    DKFileTransferProgress upload("/Docs/Ärger.txt", 512, 2048, when, 42, 1, false);
    DKFileTransferProgress download("/docs/äRGER.TXT", 0, 0, when, std::nullopt, 0, true);
    EXPECT_DOUBLE_EQ(upload.progress(), 0.25);
    // A transfer of 0 of 0 bytes has progress 0 and not a division result.
    EXPECT_EQ(download.progress(), 0);
    // Equality looks at the path alone, without regard to case, and that must hold for letters
    // outside ASCII too (Ä and ä). Bytes, location, direction and the started flag don't count.
    EXPECT_TRUE(upload == download);
    // Equal transfers must have equal hashes, or a hashed container would keep the same transfer
    // twice.
    EXPECT_EQ(upload.hash(), download.hash());
    EXPECT_FALSE(upload == upload.changingPath("/Docs/Other.txt"));

    // Gives a changed copy and carries over the bytes. The next step starts from this copy, so it
    // also shows that a new path keeps the started flag.
    auto started = upload.markingStarted();
    EXPECT_TRUE(started.started());
    EXPECT_EQ(started.bytesTransfered(), 512);
    auto moved = started.changingPath("/Moved/Ärger.txt");
    EXPECT_EQ(moved.path(), "/Moved/Ärger.txt");
    EXPECT_EQ(moved.locationId(), 42);
    EXPECT_EQ(moved.timestamp(), when);
    EXPECT_EQ(moved.direction(), 1);
    EXPECT_TRUE(moved.started());
}

namespace {

// A transfer progress as earlier versions archived it, under their class name.
class EarlierUploadProgress final : public KeyedArchivable {
public:
    // The archive stores this name with each object, and a reader finds the class to build by it.
    // That is how the test gets old-style data into a store without the old class.
    std::string archiveClassName() const override { return "DKUploadProgress"; }
    void encodeWithCoder(KeyedArchiveEncoder& encoder) const override
    {
        encoder.encodeObject("path", path);
        encoder.encodeInt64("bytesSent", 512);
        encoder.encodeInt64("bytesToSend", 2048);
        encoder.encodeObject("timestamp", KeyedArchiveValue::Date(std::chrono::seconds(1'700'000'000)));
        encoder.encodeBool("started", true);
        // Without a location the key is left out altogether, so the reader has to cope with its
        // absence and not with a null.
        if (locationId)
            encoder.encodeObject("locationId", *locationId);
    }
    std::string path;
    std::optional<int64_t> locationId;
};

}  // namespace

TEST(UploadService, AStoreOfAnEarlierVersionKeepsItsMigratedFilesAndCanBeWrittenAgain)
{
    TemporaryFolder folder("upload-store");
    auto path = folder.path() / "RecentlyUploaded.plist";
    {
        // Written in a scope of its own, so this storage object is gone before the file is opened
        // again with other classes.
        auto earlier = DKDataStorage::storageWithStoragePath(path, KeyedArchiveClasses{});
        auto first = std::make_shared<EarlierUploadProgress>();
        first->path = "/Docs/a.txt";
        first->locationId = 77;
        auto second = std::make_shared<EarlierUploadProgress>();
        second->path = "/b.txt";
        // Puts the plain migrated list and the old-style transfers into the same file: an entry
        // that can't be written back must not cost the drive its list.
        ASSERT_TRUE(earlier->saveObject(KeyedArchiveValue::Array{"/kept.txt"}, DKUploadService::migratedFilesStorageKey("D1")));
        ASSERT_TRUE(earlier->saveObject(KeyedArchiveValue::Array{first, second}, DKUploadService::kScheduledUploadsKey));
    }
    // The earlier values are read as transfer progress, always uploads.
    {
        // The service's own class table is what turns the old class name into
        // DKFileTransferProgress; the storage above was opened without it.
        auto store = DKDataStorage::storageWithStoragePath(path, DKUploadService::storageClasses());
        auto scheduled = store->loadObject(DKUploadService::kScheduledUploadsKey);
        ASSERT_TRUE(scheduled && scheduled->arrayValue());
        ASSERT_EQ(scheduled->arrayValue()->size(), 2u);
        auto first = scheduled->arrayValue()->at(0).object<DKFileTransferProgress>();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->path(), "/Docs/a.txt");
        // The old keys bytesSent and bytesToSend end up as the transferred and total bytes, 512
        // and 2048, hence the progress of 0.25.
        EXPECT_EQ(first->bytesTransfered(), 512);
        EXPECT_EQ(first->bytesToTransfer(), 2048);
        EXPECT_DOUBLE_EQ(first->progress(), 0.25);
        EXPECT_EQ(first->timestamp(), KeyedArchiveValue::Date(std::chrono::seconds(1'700'000'000)));
        EXPECT_TRUE(first->started());
        EXPECT_EQ(first->locationId(), std::optional<int64_t>(77));
        // The earlier form has no direction at all, so the reader supplies the upload direction.
        EXPECT_EQ(first->direction(), DKFileTransferProgress::kDirectionUpload);
        auto second = scheduled->arrayValue()->at(1).object<DKFileTransferProgress>();
        ASSERT_TRUE(second);
        // The second object was archived without a location and must read as none, not as 0.
        EXPECT_FALSE(second->locationId());
        // They are never written back.
        EXPECT_FALSE(store->saveObject(KeyedArchiveValue::Array{first}, "again"));
    }
    // The service keeps the drive's migrated files, drops the earlier entry, and its saves work again.
    auto service = DKUploadService::create({nullptr, nullptr, DKDataStorage::storageWithStoragePath(path, DKUploadService::storageClasses())});
    // Creating the service is enough to make the old list readable: it isn't started and has no
    // server or dispatcher.
    EXPECT_EQ(service->migratedFilesForDriveId("D1"), std::vector<std::string>{"/kept.txt"});
    // This forces a save. It can succeed only if the old transfers, which can't be encoded again,
    // are no longer among the values to write.
    service->addMigratedFiles({"/new.txt"}, "D1");
    // Reads the file afresh with an empty class table, so the result shows what the service really
    // put on disk.
    auto reread = DKDataStorage::storageWithStoragePath(path, KeyedArchiveClasses{});
    auto kept = reread->loadObject(DKUploadService::migratedFilesStorageKey("D1"));
    ASSERT_TRUE(kept) << "the store was not readable or not written";
    // The old path comes first and the new one is appended, so the save added to the list and did
    // not replace it.
    EXPECT_EQ(*kept, KeyedArchiveValue(KeyedArchiveValue::Array{"/kept.txt", "/new.txt"}));
    // The old transfers are gone from the file as well, so a later start won't meet them again.
    EXPECT_FALSE(reread->loadObject(DKUploadService::kScheduledUploadsKey));
    // No file with the unreadable suffix lies beside the store, so the old store was used as it
    // was and not treated as unreadable on the way.
    EXPECT_FALSE(std::filesystem::exists(path.string() + DKDataStorage::kUnreadableSuffix));
}
