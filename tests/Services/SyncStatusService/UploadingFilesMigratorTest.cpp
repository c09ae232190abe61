// The uploading-files migrator over real files (the daemons' cache folder and a desktop folder), a real
// drive store (SQLite), the real upload and sync-status services with their store files, and the stand-in
// sync engine as a child process for skips of offline folders: which files move where, that nothing is
// ever replaced or reached through a link or "..", which skips are marked migrated and when, and the
// failures the callers get.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <mutex>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Components/DrivesSettings/Adapters/UploadingFilesMigratorAdapter.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/SyncStatusService/DKUploadingFilesMigrator.h"
#include "Services/SyncStatusService/NoReplaceMove.h"
#include "Services/SyncStatusService/SyncStatusCommandLineTransfers.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Failures = DKUploadingFilesMigrator::Failures;
using PathFailures = DKUploadingFilesMigrator::PathFailures;

// A missing or unreadable file gives an empty string, so comparing the result with non-empty text
// also proves that the file exists.
std::string contents(const fs::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the caller goes on. An existing file is overwritten.
    std::ofstream(path) << text;
}

// SetUp() builds the drive store and upload service that every test needs. The test then calls
// makeMigrator(), after startEngine() if it wants an engine, then saveDrive(), and puts files
// under cacheOf(). Everything on disk lies below m_folder, which is declared first: the paths
// after it are built from it, and it is destroyed last.
class UploadingFilesMigratorTest : public ::testing::Test {
protected:
    TemporaryFolder m_folder{"uploading-migrator"};
    // Empty when the variable was not set at all, which TearDown() restores differently from a
    // variable set to an empty value.
    std::optional<std::string> m_previousDataHome;
    fs::path m_desktop = m_folder.path() / "Desktop";
    // The fixture does not create this folder itself, so a test can take its absence as proof that
    // the migrator made nothing.
    fs::path m_migrationPath = m_desktop / "Orvane Cancelled Uploads";
    std::shared_ptr<OVListenersDispatcher> m_bus = OVListenersDispatcher::create();
    std::shared_ptr<DKDrivesService> m_drives;
    std::shared_ptr<DKUploadService> m_uploads;
    std::shared_ptr<DKSyncStatusService> m_status;
    // Null unless startEngine() has run. makeMigrator() hands on whatever is here at that moment,
    // so the engine has to be started first.
    std::shared_ptr<DKDesktopSyncManager> m_engine;
    std::shared_ptr<DKUploadingFilesMigrator> m_migrator;
    DispatchQueuePtr m_mainQueue = DispatchQueue::createSerial("test.migrator.main");
    // Read by the offline test, because a refused or unanswered engine request shows up in the log
    // and not in the completion's failures.
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
    std::mutex m_mutex;
    // One entry per notification, each holding the number of files that the migrator reported as
    // moved.
    std::vector<std::size_t> m_notified;  // guarded by m_mutex

    void SetUp() override
    {
        // The value is copied into a string before setenv() runs, since changing the variable may
        // invalidate the pointer that getenv() returned.
        if (const char* value = std::getenv("ORVANE_DATA_HOME"))
            m_previousDataHome = value;
        ::setenv("ORVANE_DATA_HOME", (m_folder.path() / "support").c_str(), 1);
        DKDrivesService::Collaborators drives;
        drives.driveSettingsStorage = openTestStore(m_folder.path());
        // A fatal failure here skips the test body but still runs TearDown(), which is why that
        // method has to cope with members that were never filled.
        ASSERT_TRUE(drives.driveSettingsStorage);
        drives.pendingDrivesFile = m_folder.path() / "PendingDrives.json";
        m_drives = DKDrivesService::create(drives);
        m_drives->start();
        // The first migration test opens a second service on this same file name to check what was
        // persisted, so the two paths must stay equal.
        m_uploads = DKUploadService::create(
            {nullptr, nullptr, DKDataStorage::storageWithStoragePath(m_folder.path() / "RecentlyUploaded.plist", KeyedArchiveClasses{})});
    }
    void TearDown() override
    {
        // Released from the user down to the used: the migrator holds the status service, and the
        // status service holds the engine manager. The migrator's notification callback also
        // captures this fixture, so it has to go while the fixture is still whole.
        m_migrator.reset();
        m_status.reset();
        if (m_engine) {
            m_engine->terminating();
            (void)m_engine->lifecycleManager()->terminate();
            // Gives the child process up to ten seconds to end before the manager is dropped and
            // the temporary folder with the engine's files is removed.
            m_engine->lifecycleManager()->waitUntilEnded(10s);
            m_engine.reset();
        }
        // An unset variable must be unset again, not set to an empty string, or later tests in the
        // same process would start from a different environment.
        if (m_previousDataHome)
            ::setenv("ORVANE_DATA_HOME", m_previousDataHome->c_str(), 1);
        else
            ::unsetenv("ORVANE_DATA_HOME");
    }
    // The stand-in engine as a child; replies later than `timeout` count as failed.
    void startEngine(std::chrono::milliseconds timeout = 10s)
    {
        auto lifecycle = sync_engine_test::standInConfiguration(m_folder.path() / "engine");
        auto transport = DKIPCTransportConfiguration::configuration(*lifecycle.apiEndpoint, *lifecycle.notifyEndpoint,
                                                                    DKIPCTransportConfiguration::client);
        // Has to be set before the manager is created below, which takes the transport
        // configuration as an argument.
        transport.receiveTimeout = timeout;
        m_engine = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(transport, lifecycle);
        ASSERT_TRUE(m_engine->run());
    }
    fs::path engineData() const { return m_folder.path() / "engine" / "SyncService"; }
    // Kept out of SetUp() because the status service takes the engine manager when it is created,
    // and only some tests start an engine.
    void makeMigrator()
    {
        DKSyncStatusService::Collaborators status;
        status.dataStorage = DKDataStorage::storageWithStoragePath(m_folder.path() / "SyncStatus.plist", KeyedArchiveClasses{});
        status.uploadService = m_uploads;
        status.desktopSyncManager = m_engine;
        // An hour is far longer than any wait in these tests, so a retry on this interval cannot
        // fall due during one and upset the counts of engine requests.
        status.retryInterval = std::chrono::hours(1);
        m_status = DKSyncStatusService::create(status);
        DKUploadingFilesMigrator::Collaborators parts;
        parts.uploadService = m_uploads;
        parts.syncStatusService = m_status;
        parts.drivesService = m_drives;
        parts.workingDirectory = std::make_shared<OrvaneDriveWorkingDirectory>();
        // The start folder test fires its event on this same bus, which is how the migrator comes
        // to hear of it.
        parts.listenersDispatcher = m_bus;
        // The count is stored under the mutex because the callback may run on another thread while
        // the test is polling the list.
        parts.notifyUnsyncedContentMoved = [this](std::size_t count) {
            std::lock_guard lock(m_mutex);
            m_notified.push_back(count);
        };
        parts.migrationPath = m_migrationPath;
        // Must match the user name in saveDrive() and cacheOf(); otherwise the tests would put
        // their files in a folder the migrator does not look in.
        parts.userName = "ann";
        parts.mainQueue = m_mainQueue;
        parts.logger = m_logger;
        m_migrator = DKUploadingFilesMigrator::create(parts);
    }
    std::shared_ptr<Drive> saveDrive(const std::string& name, const std::string& uuid, const std::string& startPath = "/")
    {
        // The mount folder and both host names are derived from the id, so drives with different
        // ids do not collide: "UUID-W" gives "UUID-W.orvane.test" and a mount folder named
        // "UUID-W".
        auto drive = Drive::make(name, uuid, (m_folder.path() / "mounts" / uuid).string(), "", "ann", uuid + ".orvane.test",
                                 uuid + ".orvane.test", "dev", startPath, 7);
        std::promise<void> saved;
        // Success and failure both fulfil the promise, so a failed save ends the wait below as
        // well. It then shows as a null drive, which the callers check for.
        m_drives->saveDrive(drive, std::make_shared<Token>(Token{uuid, "a", uuid + ".orvane.test", "r", 7, "wg"}),
                            [&] { saved.set_value(); }, [&](const Error&) { saved.set_value(); });
        saved.get_future().get();
        return m_drives->loadedDrive(uuid);
    }
    fs::path cacheOf(const Drive& drive)
    {
        // Asks the same working-directory class that the migrator is given, so files written here
        // are the ones it finds. The result is dereferenced unchecked and must hold a path.
        return *OrvaneDriveWorkingDirectory().cacheFolderDirectory(drive.driveName, drive.driveUUID, "ann");
    }
    // The daemon reports uploads waiting and failed (with their reason names).
    void report(const std::string& driveId, const std::vector<std::string>& uploading,
                const std::vector<std::pair<std::string, std::string>>& failed)
    {
        // Both start as explicit arrays, because a default JSON value is null and an empty list
        // has to be sent as [] even when nothing is added to it.
        nlohmann::json updated = nlohmann::json::array(), skipped = nlohmann::json::array();
        for (const auto& path : uploading)
            updated.push_back({{"path", path}, {"bytesSent", 1}, {"bytesToSend", 10}, {"status", "waiting"}});
        for (const auto& [path, reason] : failed)
            skipped.push_back({{"path", path}, {"skip_reason", reason}, {"timestamp", 1'700'000'000}});
        // One message carries both lists straight into the upload service, so no daemon is needed
        // and the uploads are known when this returns.
        m_uploads->handleProgress(
            {{"driveId", driveId}, {"uploadingFiles", {{"updated", updated}}}, {"skippedFiles", {{"updated", skipped}}}});
    }
    // An empty result means that no failure was reported. A timeout returns empty too, but it also
    // records a test failure, so the two cannot be confused in the outcome.
    std::optional<Failures> migrateSkipped(const std::vector<SkippedFilesEntry>& entries)
    {
        std::promise<std::optional<Failures>> done;
        m_migrator->migrateSkippedFiles(entries, [&](std::optional<Failures> failures) { done.set_value(std::move(failures)); });
        // May be taken after the migration was started: a value set in the meantime is kept in the
        // promise's shared state.
        auto future = done.get_future();
        if (future.wait_for(20s) != std::future_status::ready) {
            ADD_FAILURE() << "no completion";
            return std::nullopt;
        }
        return future.get();
    }
    std::vector<nlohmann::json> engineRequests(const std::string& method)
    {
        std::vector<nlohmann::json> found;
        // The journal is read afresh on each call, so the function can be polled with waitFor().
        // Entries without a "method" count as an empty name and do not match.
        for (const auto& request : sync_engine_test::journal(engineData()))
            if (request.value("method", std::string()) == method)
                found.push_back(request);
        return found;
    }
};

// Builds a skip as the daemon's uploads produce it: its origin carries no location id, and the
// file is expected in the drive's cache folder.
SkippedFilesEntry online(const Drive& drive, const std::string& path)
{
    return {3, path, std::chrono::system_clock::now(), drive.driveUUID, drive.driveName, TransferOrigin::online()};
}

// Builds a skip that belongs to the sync engine. The location id must come back unchanged in the
// "ignore_skip" request.
SkippedFilesEntry offline(const Drive& drive, const std::string& path, int64_t locationId)
{
    return {3, path, std::chrono::system_clock::now(), drive.driveUUID, drive.driveName,
            TransferOrigin::offlineWithLocationId(locationId)};
}

}  // namespace

// A path is either split into plain names or refused as a whole. Repeated and leading slashes are
// dropped, while a "." or ".." component refuses everything. "/..hidden" passes because only a
// component that is exactly ".." counts.
TEST(NoReplaceMove, PathComponentsRefuseEveryWayOut)
{
    struct Case {
        const char* path;
        std::vector<std::string> components;  // empty: refused
    } cases[] = {
        {"/a/b.txt", {"a", "b.txt"}}, {"a//b", {"a", "b"}}, {"/x", {"x"}},     {"/a/../b", {}}, {"..", {}},
        {"/a/./b", {}},               {"/", {}},            {"", {}},          {"/..hidden", {"..hidden"}},
    };
    for (const auto& c : cases) {
        auto parts = NoReplaceMove::components(c.path);
        // An empty list can stand for a refusal because no path is accepted with zero components:
        // "/" and the empty path are refused as well.
        if (c.components.empty())
            EXPECT_FALSE(parts) << c.path;
        else
            EXPECT_EQ(parts.value_or(std::vector<std::string>{}), c.components) << c.path;
    }
    // The length is given explicitly because a view built from the bare literal would end at the
    // NUL and see only "/a", which is a valid path.
    EXPECT_FALSE(NoReplaceMove::components(std::string_view("/a\0b", 4)));
    // The number goes before the last extension. A leading dot does not start an extension, so
    // ".profile" gets its number at the end.
    EXPECT_EQ(NoReplaceMove::alternativeName("report.pdf", 2), "report (2).pdf");
    EXPECT_EQ(NoReplaceMove::alternativeName(".profile", 3), ".profile (3)");
    EXPECT_EQ(NoReplaceMove::alternativeName("notes", 2), "notes (2)");
}

TEST_F(UploadingFilesMigratorTest, WaitingAndFailedUploadsMoveToTheDriveFolderAndReachTheDaemonAsMigrated)
{
    makeMigrator();
    auto drive = saveDrive("Work", "UUID-W");
    ASSERT_TRUE(drive);
    auto cache = cacheOf(*drive);
    write(cache / "a/b.txt", "waiting");
    write(cache / "c.txt", "failed");
    write(m_migrationPath / "Work/c.txt", "moved earlier");  // never replaced
    // A cached folder that is a link to elsewhere is not followed.
    write(m_folder.path() / "elsewhere/secret.txt", "not ours");
    fs::create_directories(cache);
    // The secret file really exists behind the link, so its failure below shows that the link was
    // refused and not merely that nothing was found.
    fs::create_directory_symlink(m_folder.path() / "elsewhere", cache / "link");
    report(drive->driveUUID, {"/a/b.txt", "/link/secret.txt"}, {{"/c.txt", "fileIsTooLarge"}, {"/missing.txt", "excluded"},
                                                               {"/../escape.txt", "excluded"}});

    std::optional<PathFailures> failures;
    bool called = false;
    // The lambda captures locals by reference, which works because the completion runs before the
    // call returns, as the next check confirms.
    m_migrator->migrateUploadingFilesForDrive(*drive, [&](std::optional<PathFailures> result) {
        called = true;
        failures = std::move(result);
    });
    ASSERT_TRUE(called);  // before the call returns
    ASSERT_TRUE(failures);
    std::set<std::string> failed;
    for (const auto& [path, text] : *failures) {
        failed.insert(path);
        EXPECT_FALSE(text.empty()) << path;
    }
    // Of the five reported paths, "/a/b.txt" and "/c.txt" move. The other three fail one by one,
    // through a link, a missing file and a "..", without stopping the rest.
    EXPECT_EQ(failed, (std::set<std::string>{"/link/secret.txt", "/missing.txt", "/../escape.txt"}));
    EXPECT_EQ(contents(m_migrationPath / "Work/a/b.txt"), "waiting");
    EXPECT_EQ(contents(m_migrationPath / "Work/c.txt"), "moved earlier");
    // "c.txt" was already taken in the drive's folder, so the file received the first free
    // alternative, starting at number 2.
    EXPECT_EQ(contents(m_migrationPath / "Work/c (2).txt"), "failed");
    // The cached originals must be gone: the files are moved, not copied.
    EXPECT_FALSE(fs::exists(cache / "a/b.txt"));
    EXPECT_FALSE(fs::exists(cache / "c.txt"));
    EXPECT_EQ(contents(m_folder.path() / "elsewhere/secret.txt"), "not ours");
    // The refused path leaves no trace in the destination, not even an empty parent folder.
    EXPECT_FALSE(fs::exists(m_migrationPath / "Work/link"));
    // Only the moved files are handed to the daemon, and they are kept in the store until it reports again.
    EXPECT_EQ(m_uploads->migratedFilesForDriveId(drive->driveUUID), (std::vector<std::string>{"/a/b.txt", "/c.txt"}));
    // A second service over the same store file sees only what the first one wrote to disk, so
    // this checks persistence and not memory.
    auto reread = DKUploadService::create(
        {nullptr, nullptr, DKDataStorage::storageWithStoragePath(m_folder.path() / "RecentlyUploaded.plist", KeyedArchiveClasses{})});
    EXPECT_EQ(reread->migratedFilesForDriveId(drive->driveUUID), (std::vector<std::string>{"/a/b.txt", "/c.txt"}));
    // The daemon's next snapshot after the mount clears them (it was sent them once more then).
    reread->listenersDispatcherDidFireEvent(std::make_shared<DrivesServiceMountedDriveEvent>(drive, nullptr));
    // The mount event alone clears nothing. Two paths here and none after the initial progress
    // show that it takes the snapshot to remove them.
    EXPECT_EQ(reread->migratedFilesForDriveId(drive->driveUUID).size(), 2u);
    reread->handleInitialProgress({{"driveId", drive->driveUUID}});
    EXPECT_TRUE(reread->migratedFilesForDriveId(drive->driveUUID).empty());
}

TEST_F(UploadingFilesMigratorTest, NothingToMoveOrAnUnknownDriveStopsBeforeAnyFolderIsMade)
{
    makeMigrator();
    auto drive = saveDrive("Work", "UUID-W");
    ASSERT_TRUE(drive);
    int calls = 0;
    std::optional<PathFailures> failures;
    m_migrator->migrateUploadingFilesForDrive(*drive, [&](std::optional<PathFailures> result) {
        ++calls;
        failures = std::move(result);
    });
    EXPECT_EQ(calls, 1);
    // Nothing to move is reported as an empty result, distinct from the "error" entry that the
    // unknown drive gets below.
    EXPECT_FALSE(failures);
    EXPECT_FALSE(fs::exists(m_migrationPath));

    // Only constructed, not saved, so the drives service does not know this drive.
    auto ghost = Drive::make("Ghost", "UUID-G", "/m/g", "", "ann", "g.orvane.test", "g.orvane.test", "dev", "/", 7);
    // Gives the unknown drive a waiting upload, so the migrator cannot stop early for having
    // nothing to move.
    report("UUID-G", {"/x.txt"}, {});
    m_migrator->migrateUploadingFilesForDrive(*ghost, [&](std::optional<PathFailures> result) {
        ++calls;
        failures = std::move(result);
    });
    EXPECT_EQ(calls, 2);
    // A failure of the whole drive uses the key "error" in place of a path, with the fixed message
    // as its text.
    EXPECT_EQ(failures, (PathFailures{{"error", DKUploadingFilesMigrator::kNoDriveMessage}}));
    EXPECT_TRUE(m_uploads->migratedFilesForDriveId("UUID-G").empty());
}

TEST_F(UploadingFilesMigratorTest, ChosenOnlineSkipsMoveOnceAndAreMarkedMigrated)
{
    makeMigrator();
    auto work = saveDrive("Work", "UUID-W");
    auto team = saveDrive("Team", "UUID-T");
    ASSERT_TRUE(work && team);
    write(cacheOf(*work) / "one.txt", "1");
    write(cacheOf(*team) / "two.txt", "2");
    // The entries span two drives and one has no cached file, so the result has to be grouped by
    // drive id and one failure must not hold back the others.
    auto failures = migrateSkipped({online(*work, "/one.txt"), online(*team, "/two.txt"), online(*team, "/gone.txt")});
    ASSERT_TRUE(failures);
    // Only drives with a failure appear: "UUID-W" moved everything and has no entry.
    EXPECT_EQ(failures->size(), 1u);
    ASSERT_TRUE(failures->contains("UUID-T"));
    EXPECT_TRUE((*failures)["UUID-T"].contains("/gone.txt"));
    EXPECT_EQ(contents(m_migrationPath / "Work/one.txt"), "1");
    EXPECT_EQ(contents(m_migrationPath / "Team/two.txt"), "2");
    EXPECT_EQ(m_status->skippedStatusesForDrive("UUID-W")["/one.txt"], DKSyncStatusService::kMigrated);
    // A skip whose file could not be moved gets no stored status, so it does not count as
    // migrated.
    EXPECT_FALSE(m_status->skippedStatusesForDrive("UUID-T").contains("/gone.txt"));
    EXPECT_EQ(m_uploads->migratedFilesForDriveId("UUID-T"), (std::vector<std::string>{"/two.txt"}));

    // A file already migrated is not moved again, even when a copy turns up in the cache once more.
    write(cacheOf(*work) / "one.txt", "again");
    // The stored status decides, not the presence of a file. An entry that is passed over this way
    // is not reported as a failure either.
    EXPECT_FALSE(migrateSkipped({online(*work, "/one.txt")}));
    EXPECT_EQ(contents(cacheOf(*work) / "one.txt"), "again");
    // "one.txt" is already in the destination, so a second move would have had to use this name.
    EXPECT_FALSE(fs::exists(m_migrationPath / "Work/one (2).txt"));

    // A drive that is not loaded reports why, under its id.
    auto ghost = *Drive::make("Ghost", "UUID-G", "/m/g", "", "ann", "g.orvane.test", "g.orvane.test", "dev", "/", 7);
    auto ghostFailures = migrateSkipped({online(ghost, "/x.txt")});
    ASSERT_TRUE(ghostFailures);
    EXPECT_EQ((*ghostFailures)["UUID-G"], (PathFailures{{"error", DKUploadingFilesMigrator::kNoDriveMessage}}));
}

TEST_F(UploadingFilesMigratorTest, OfflineSkipsGoToTheEngineAndAreMarkedOnlyOnceItAccepted)
{
    // With a reply limit of 1.5 seconds the held request fails quickly. The engine comes before
    // makeMigrator() so that the status service receives it.
    startEngine(1500ms);
    makeMigrator();
    auto work = saveDrive("Work", "UUID-W");
    ASSERT_TRUE(work);
    // The engine holds its reply: the request fails and the skip stays as it was.
    ASSERT_TRUE(sync_engine_test::writeControl(engineData(), {{"hold_replies", nlohmann::json::array({"ignore_skip"})}}));
    // The completion reports no failure although the engine never answers, so the outcome of the
    // handover has to be looked up in the log and the stored status.
    EXPECT_FALSE(migrateSkipped({offline(*work, "/held.txt", 11)}));
    ASSERT_TRUE(waitFor([&] { return engineRequests("ignore_skip").size() == 1; }, 20s));
    // The logged error is the sign that the request has timed out. Checking the status earlier
    // would prove nothing, since the request could still be open.
    ASSERT_TRUE(waitFor([&] {
        // Flushing on each attempt brings queued messages to the recording backend before its text
        // is searched.
        m_logger->flush();
        return m_log->text().find("Error initiating migration of offline skips") != std::string::npos;
    }, 30s));
    EXPECT_NE(m_status->skippedStatusesForDrive("UUID-W")["/held.txt"], DKSyncStatusService::kMigrated);
    // An empty control object ends the holding, so the next request is answered.
    ASSERT_TRUE(sync_engine_test::writeControl(engineData(), nlohmann::json::object()));

    // Accepted: marked migrated, with the path and its location id as the engine reads them. (Requests
    // run one at a time: by now the held one has failed, and its skip is still not marked.)
    EXPECT_FALSE(migrateSkipped({offline(*work, "/a.txt", 42)}));
    ASSERT_TRUE(waitFor([&] { return m_status->skippedStatusesForDrive("UUID-W")["/a.txt"] == DKSyncStatusService::kMigrated; }, 20s));
    auto requests = engineRequests("ignore_skip");
    ASSERT_GE(requests.size(), 2u);
    // The last journal entry is the accepted request. It carries only "/a.txt" with id 42, so the
    // earlier failed path was not added to it.
    EXPECT_EQ(requests.back()["params"]["paths"], (nlohmann::json::array({{{"path", "/a.txt"}, {"location_id", 42}}})));
    EXPECT_NE(m_status->skippedStatusesForDrive("UUID-W")["/held.txt"], DKSyncStatusService::kMigrated);

    // All migrated already: the engine still gets the (empty) list, nothing is handed over twice.
    EXPECT_FALSE(migrateSkipped({offline(*work, "/a.txt", 42)}));
    // The earlier count is a fixed snapshot, so exactly one more request is expected, even though
    // the only entry was already migrated.
    ASSERT_TRUE(waitFor([&] { return engineRequests("ignore_skip").size() == requests.size() + 1; }, 20s));
    EXPECT_EQ(engineRequests("ignore_skip").back()["params"]["paths"], nlohmann::json::array());
}

TEST_F(UploadingFilesMigratorTest, ANewStartFolderMovesTheFailuresOutsideItAndTellsTheUser)
{
    makeMigrator();
    auto drive = saveDrive("Work", "UUID-W", "/Team");
    ASSERT_TRUE(drive);
    auto cache = cacheOf(*drive);
    // Each file contains its own relative path, so its contents tell which file arrived. "Team"
    // and "team" differ only in case, and both have to count as inside the start folder "/Team".
    for (const auto* path : {"Team/in.txt", "team/Deep/x.txt", "Other/out.txt"})
        write(cache / path, path);
    // All three failures carry the same reason, so only their location can decide which of them
    // moves.
    report(drive->driveUUID, {}, {{"/Team/in.txt", "excluded"}, {"/team/Deep/x.txt", "excluded"}, {"/Other/out.txt", "excluded"}});
    // The migration that follows the event does not report back to the caller, so the test waits
    // for the user notification instead.
    m_bus->fireEvent(std::make_shared<DrivesServiceCloudStartPathUpdatedEvent>(drive));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(m_mutex);
        return !m_notified.empty();
    }, 20s));
    {
        std::lock_guard lock(m_mutex);
        // One notification with the count 1: only "/Other/out.txt" lies outside "/Team".
        EXPECT_EQ(m_notified, (std::vector<std::size_t>{1}));
    }
    EXPECT_EQ(contents(m_migrationPath / "Work/Other/out.txt"), "Other/out.txt");
    EXPECT_TRUE(fs::exists(cache / "Team/in.txt"));
    EXPECT_TRUE(fs::exists(cache / "team/Deep/x.txt"));
    EXPECT_EQ(m_uploads->migratedFilesForDriveId(drive->driveUUID), (std::vector<std::string>{"/Other/out.txt"}));
}

// The drives page's migration before a removal: the files move off the caller's queue, and the page hears
// "none" on its main queue, or the failure that stops the removal (an unknown drive, no migrator at all).
TEST_F(UploadingFilesMigratorTest, TheDrivesPageMigratesOffItsQueueAndHearsTheOutcomeOnItsMainQueue)
{
    makeMigrator();
    auto drive = saveDrive("Work", "UUID-W");
    ASSERT_TRUE(drive);
    write(cacheOf(*drive) / "a/b.txt", "waiting");
    report(drive->driveUUID, {"/a/b.txt"}, {});
    auto pageQueue = DispatchQueue::createSerial("test.drives-page");
    struct Heard {
        std::mutex mutex;
        // The outer optional says whether the callback has run, the inner one whether it brought a
        // failure. A single optional could not tell "no failure" from "not heard yet".
        std::optional<std::optional<nlohmann::json>> outcome;
        bool onPageQueue = false;
    };
    auto migrate = [&](const std::shared_ptr<UploadingFilesMigratorAdapter>& adapter, const std::shared_ptr<Drive>& target) {
        // Shared with the callback, so an answer that arrives after the wait has given up still
        // writes to a live object.
        auto heard = std::make_shared<Heard>();
        adapter->migrateUploadingFiles(target, [heard, pageQueue](std::optional<nlohmann::json> failure) {
            std::lock_guard lock(heard->mutex);
            heard->outcome = std::move(failure);
            // Recorded inside the callback, the only place where the current queue can be checked.
            heard->onPageQueue = pageQueue->isCurrent();
        });
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard lock(heard->mutex);
            return heard->outcome.has_value();
        }));
        return heard;
    };
    auto adapter = std::make_shared<UploadingFilesMigratorAdapter>(m_migrator, nullptr, pageQueue);
    auto moved = migrate(adapter, drive);
    ASSERT_TRUE(moved->outcome);
    // Heard, and without a failure: the outcome that lets the removal go on.
    EXPECT_FALSE(*moved->outcome);
    EXPECT_TRUE(moved->onPageQueue);
    EXPECT_EQ(contents(m_migrationPath / "Work/a/b.txt"), "waiting");

    auto ghost = Drive::make("Ghost", "UUID-G", "/m/g", "", "ann", "g.orvane.test", "g.orvane.test", "dev", "/", 7);
    report("UUID-G", {"/x.txt"}, {});
    auto unknown = migrate(adapter, ghost);
    // Both levels are checked before the double dereference below: the callback ran, and it
    // brought a failure.
    ASSERT_TRUE(unknown->outcome && *unknown->outcome);
    EXPECT_EQ((**unknown->outcome)["error"], DKUploadingFilesMigrator::kNoDriveMessage);

    auto without = migrate(std::make_shared<UploadingFilesMigratorAdapter>(nullptr, nullptr, pageQueue), drive);
    ASSERT_TRUE(without->outcome && *without->outcome);  // nothing waiting may be lost: the removal stops
}

// The tool's skipped files are the skipped-files window's: its two groups by each skip's stored status,
// a cancellation through the migrator (the cached copy moves, the skip is marked migrated and leaves the
// lists; an engine skip goes back to the engine with the location the engine gave it), a retry through
// the sync-status service's marks; a move that cannot happen is a failure, never a success.
TEST_F(UploadingFilesMigratorTest, TheToolsSkippedFilesAreTheWindowsAndGoThroughItsStatusesAndMoves)
{
    startEngine();
    makeMigrator();
    auto work = saveDrive("Work", "UUID-W");
    ASSERT_TRUE(work);
    // The tool and the test share the same status, upload and drives services, so a change made
    // through the tool can be checked directly on the services.
    auto provider = DKSkippedFilesProvider::create(m_status, m_drives, m_bus);
    auto scheduled = DKScheduledTransfersProvider::create(m_uploads);
    SyncStatusCommandLineTransfers tool({m_uploads, m_engine, m_drives, m_status, provider, m_migrator, scheduled, nullptr});

    write(cacheOf(*work) / "Docs/new.txt", "new draft");
    report(work->driveUUID, {"/up.txt"}, {{"/Docs/new.txt", "excluded"}, {"/seen.txt", "fileIsTooLarge"}, {"/gone.txt", "excluded"}});
    // Taken now, so it is later than the fixed past timestamp that report() gives the daemon's
    // failures. That puts the engine's skip at the head of the sorted list.
    auto skippedAt = std::chrono::system_clock::now();
    // The second failure is one hour older and has its own location id, 78, which keeps the two
    // engine skips apart in order and in the requests.
    m_status->updateSyncFailures({DKUploadResult::failureWithPath("/Offline/sheet.xlsx", skippedAt, std::nullopt,
                                                                  DKUploadResult::kOriginOffline, 77, 4),
                                  DKUploadResult::failureWithPath("/Offline/held.xlsx", skippedAt - 1h, std::nullopt,
                                                                  DKUploadResult::kOriginOffline, 78, 4)},
                                 work->driveUUID, true);
    // Viewing is what puts "/seen.txt" in the second group. The skips without a stored mark stay
    // in the first.
    m_status->markViewedWithSkipped({{work->driveUUID, "/seen.txt", true}});

    auto paths = [](const std::vector<CommandLineSkippedFile>& group) {
        // A set ignores the order, which is checked separately, while the added suffix also
        // verifies where each skip came from.
        std::set<std::string> found;
        for (const auto& file : group)
            found.insert(file.path + (file.isOnline ? " online" : " offline"));
        return found;
    };
    auto groups = tool.skippedFiles();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ(paths((*groups)[0]), (std::set<std::string>{"/Docs/new.txt online", "/gone.txt online", "/Offline/sheet.xlsx offline",
                                                          "/Offline/held.xlsx offline"}));
    EXPECT_EQ(paths((*groups)[1]), (std::set<std::string>{"/seen.txt online"}));
    EXPECT_EQ((*groups)[0].front().path, "/Offline/sheet.xlsx");  // newest first

    // Cancelled: the cached copy moves to the desktop, the daemon is told, the skip leaves the lists.
    auto pick = [&](const std::string& path) {
        // Lists the files again on every call, so a step works on an entry as the tool shows it
        // now. A path that has left the lists is recorded as a test failure.
        auto groups = tool.skippedFiles();
        for (const auto& group : groups.value_or(std::vector<std::vector<CommandLineSkippedFile>>{}))
            for (const auto& file : group)
                if (file.path == path)
                    return std::vector<CommandLineSkippedFile>{file};
        ADD_FAILURE() << path << " is not listed";
        return std::vector<CommandLineSkippedFile>{};
    };
    EXPECT_TRUE(tool.migrateSkippedFiles(pick("/Docs/new.txt")));
    EXPECT_EQ(contents(m_migrationPath / "Work/Docs/new.txt"), "new draft");
    EXPECT_FALSE(fs::exists(cacheOf(*work) / "Docs/new.txt"));
    EXPECT_EQ(m_uploads->migratedFilesForDriveId(work->driveUUID), (std::vector<std::string>{"/Docs/new.txt"}));
    EXPECT_EQ(paths((*tool.skippedFiles())[0]),
              (std::set<std::string>{"/gone.txt online", "/Offline/sheet.xlsx offline", "/Offline/held.xlsx offline"}));

    // A file whose cached copy is missing cannot be moved: the tool hears of it and the skip stays.
    EXPECT_FALSE(tool.migrateSkippedFiles(pick("/gone.txt")));
    EXPECT_TRUE(paths((*tool.skippedFiles())[0]).contains("/gone.txt online"));

    // The engine's skip goes back to the engine with its location.
    EXPECT_TRUE(tool.migrateSkippedFiles(pick("/Offline/sheet.xlsx")));
    ASSERT_TRUE(waitFor([&] { return engineRequests("ignore_skip").size() == 1; }, 20s));
    EXPECT_EQ(engineRequests("ignore_skip")[0]["params"]["paths"],
              (nlohmann::json::array({{{"path", "/Offline/sheet.xlsx"}, {"location_id", 77}}})));
    // The request reaches the journal before the accepted reply is processed, so the mark needs a
    // wait of its own.
    ASSERT_TRUE(waitFor([&] {
        return m_status->skippedStatusesForDrive("UUID-W")["/Offline/sheet.xlsx"] == DKSyncStatusService::kMigrated;
    }, 20s));

    // An engine that does not answer has not taken the skip back: the tool hears so, the skip stays.
    ASSERT_TRUE(sync_engine_test::writeControl(engineData(), {{"hold_replies", nlohmann::json::array({"ignore_skip"})}}));
    // Uses the same services as the first tool and differs only in the extra 1s. The transport
    // keeps the ten seconds that startEngine() sets by default, so the engine request itself has
    // not timed out that early.
    SyncStatusCommandLineTransfers impatient({m_uploads, m_engine, m_drives, m_status, provider, m_migrator, scheduled, nullptr, 1s});
    EXPECT_FALSE(impatient.migrateSkippedFiles(pick("/Offline/held.xlsx")));
    EXPECT_NE(m_status->skippedStatusesForDrive("UUID-W")["/Offline/held.xlsx"], DKSyncStatusService::kMigrated);
    EXPECT_TRUE(paths((*tool.skippedFiles())[0]).contains("/Offline/held.xlsx offline"));
    // Lets the engine answer again, so the held reply does not affect the steps after this one.
    ASSERT_TRUE(sync_engine_test::writeControl(engineData(), nlohmann::json::object()));

    // Retried: marked so, and out of the lists until the daemon reports it again.
    EXPECT_TRUE(tool.retryUploads(pick("/seen.txt")));
    EXPECT_EQ(m_status->skippedStatusesForDrive("UUID-W")["/seen.txt"], DKSyncStatusService::kRetryRequested);
    // "/seen.txt" was the only entry of the viewed group, so the group is now empty but still
    // present in the result.
    EXPECT_TRUE((*tool.skippedFiles())[1].empty());

    // A drive's scheduled uploads are the scheduled-transfers provider's; an unknown drive has none.
    auto uploads = tool.scheduledUploads(work->driveUUID);
    ASSERT_TRUE(uploads);
    // Only "/up.txt" was reported as uploading; the skipped files do not count as scheduled.
    ASSERT_EQ(uploads->size(), 1u);
    EXPECT_EQ((*uploads)[0].path, "/up.txt");
    EXPECT_EQ((*uploads)[0].driveName, "Work");
    // The fallback holds one blank entry, so a missing result would fail this check. Only a list
    // that is present and empty passes.
    EXPECT_TRUE(tool.scheduledUploads("UUID-NONE").value_or(std::vector<CommandLineRecentFile>{{}}).empty());
}
