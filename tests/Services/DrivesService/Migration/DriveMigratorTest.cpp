// The drive migration end to end on real files: a keyed-archive drive list and base64 JSON settings
// written as older installations wrote them, drives saved into a real Drives.db through the drives
// service (tokens sealed), reconnect choices, log folders, the clean-up, and starts after a damaged or
// half-failed migration. Account identifiers are completed from the fake cloud over HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Common/FileManager/DKFileManager.h"
#include "Common/Logger/Logger.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/Authentication/Keychain/FileKeychain.h"
#include "Components/DriveOperationCoordinators/DKDriveIdentifiersUpdater.h"
#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/Text/Base64.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/Migration/DKDriveMigrator.h"
#include "Services/DrivesService/Migration/DKDrivesStorage.h"
#include "Services/DrivesService/Migration/OrvaneDriveSettingsStorage.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/InMemoryDriveReconnectPreferences.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

// The migrator gets this same value as its base domain, so the expected addresses below are built
// from it instead of being spelled out.
const std::string kBase = OrvaneDomain::shared().domain();

// One legacy drive as its two records: the entry goes into the shared drive list, the settings
// into a file of their own. A null settings value stands for a drive that is listed but has no
// settings file.
struct LegacyDrive {
    nlohmann::json entry;
    nlohmann::json settings;
};

// A complete legacy drive: "<user>@<domain>" with tokens whose texts are easy to find in a file or a log.
LegacyDrive legacyDrive(const std::string& user, const std::string& domain, const std::string& label, const std::string& uuid)
{
    LegacyDrive drive;
    drive.entry = {{"username", user}, {"driveDomain", domain}, {"description", label}, {"remount", "Mounted"}};
    // The domain and actualDomain are normally bare names to be completed during migration. The
    // UUID is part of the device id, tokens and workgroup id, so a value that ends up with the
    // wrong drive is noticed.
    drive.settings = {{"drivename", label},          {"driveUUID", uuid},
                      {"username", user},            {"domain_url", domain},
                      {"hostName", "eu.example.net"}, {"actualDomain", domain + "-actual"},
                      {"deviceId", "device-" + uuid}, {"userId", 42},
                      {"access_token", "ACCESS-SECRET-" + uuid}, {"refresh_token", "REFRESH-SECRET-" + uuid},
                      {"workgroupId", "wg-" + uuid}};
    return drive;
}

// A complete installation in a temporary folder, with real files and a real store. It changes an
// environment variable and the shared logger, both process-wide, so two worlds must not be alive
// at once.
class MigrationWorld {
public:
    // Declared first and therefore destroyed last, after the store and the service that work on
    // files inside it.
    TemporaryFolder folder{"orvane-migration"};
    // Shared by every store that restart() opens, so tokens sealed before a restart can be opened
    // after it. Setting failSealing on it also reaches the store currently in use.
    std::shared_ptr<TestCipher> cipher = std::make_shared<TestCipher>();
    std::shared_ptr<DKDriveSettingsStorage> store;
    std::shared_ptr<DKDrivesService> service;
    std::shared_ptr<DKFileManager> fileManager = std::make_shared<DKFileManager>();
    std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory;
    std::shared_ptr<FileKeychain> keychain;
    // Kept across restart(), unlike the store and the service, so reconnect choices made by a
    // migration can still be checked after the drives are reloaded.
    std::shared_ptr<InMemoryUserDrivesPreferences> preferences = std::make_shared<InMemoryUserDrivesPreferences>();
    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();
    // Read by migrator() when it builds the collaborators, so a test that wants completion must
    // assign it before calling migrate().
    DriveBackendProvider backends;  // none: no identifier completion
    std::filesystem::path support;
    std::vector<LegacyDrive> legacy;

    MigrationWorld()
    {
        ::setenv(ApplicationSupportPaths::kOverrideVariable, (folder / "data").c_str(), 1);
        // Comes after the override is set, so that the support folder asked for on the next line
        // falls inside the temporary folder.
        workingDirectory = std::make_shared<const OrvaneDriveWorkingDirectory>(fileManager);
        support = workingDirectory->supportFolderDirectory();
        keychain = std::make_shared<FileKeychain>(folder / "keychain");
        // Replaces the backends of the shared logger, so the messages of this world end up in its
        // own recording.
        Logger::sharedLogger()->updateBackends({log});
        Logger::sharedLogger()->flush();  // the new list applies from here on
        // Opens the first store and service; it needs the folder and the cipher, which are member
        // initializers and thus already exist.
        restart();
    }
    ~MigrationWorld()
    {
        // Pending operations may still log or touch the store, so they finish before the logger is
        // flushed and the recording backend is taken away.
        if (service)
            service->waitForOperations();
        Logger::sharedLogger()->flush();
        // The logger outlives this world; without this it would go on holding the world's
        // recording backend.
        Logger::sharedLogger()->updateBackends({});
        ::unsetenv(ApplicationSupportPaths::kOverrideVariable);
    }
    // A new drives service over the same Drives.db, as at the next start.
    void restart()
    {
        // The old service finishes its work first, so that its last writes are in the database
        // before the new store reads it.
        if (service)
            service->waitForOperations();
        store = openTestStore(folder.path(), cipher);
        DKDrivesService::Collaborators parts;
        parts.driveSettingsStorage = store;
        parts.pendingDrivesFile = folder / "PendingDrives.json";
        parts.unsyncedContentLocation = folder / "Unsynced";
        // The new service knows nothing of the old one's memory: whatever it lists after start()
        // has come from the files. Drive pointers and queries held from before a restart therefore
        // belong to the earlier service.
        service = DKDrivesService::create(parts);
        service->start();
    }
    std::filesystem::path listFile() const { return support / "drives.plist"; }
    // Gives the path for an entry, for example Private/ann@acme/settings.plist for username "ann"
    // and driveDomain "acme". The domain is used as the entry has it, not in its completed form.
    // Both fields must be strings, or get() throws.
    std::filesystem::path settingsFile(const nlohmann::json& entry) const
    {
        return support / "Private" / (entry["username"].get<std::string>() + "@" + entry["driveDomain"].get<std::string>()) /
               "settings.plist";
    }
    // Writes the bytes as they are. Encoding is left to the caller so that tests can also store
    // damaged content.
    void writeSettings(const nlohmann::json& entry, const std::string& bytes) const
    {
        std::filesystem::create_directories(settingsFile(entry).parent_path());
        ASSERT_TRUE(writeFileAtomically(settingsFile(entry), bytes));
    }
    // Writes the legacy list and every drive's settings file.
    void writeLegacy() const
    {
        std::vector<nlohmann::json> entries;
        for (const auto& drive : legacy) {
            // The entry is listed even when its settings are null, which produces a drive whose
            // settings file is missing.
            entries.push_back(drive.entry);
            if (!drive.settings.is_null())
                writeSettings(drive.entry, Base64::encode(drive.settings.dump()));
        }
        // Replaces the whole list file, including a damaged one a test has put there. Settings
        // files of drives no longer in the list are not removed.
        ASSERT_TRUE(DKDrivesStorage(fileManager, std::make_shared<DKKeyedArchiving>(), workingDirectory).saveDrivesSettings(entries));
    }
    // Builds a fresh migrator around the current service, so a migration after restart() saves
    // into the newly opened store.
    std::shared_ptr<DKDriveMigrator> migrator()
    {
        DKDriveMigrator::Collaborators parts;
        parts.legacyStorage = std::make_shared<DKDrivesStorage>(fileManager, std::make_shared<DKKeyedArchiving>(), workingDirectory);
        // No test in this file puts an item in the keychain, so settings that cannot be read from
        // their file have no second source here.
        parts.legacySettingsStorage = std::make_shared<OrvaneDriveSettingsStorage>(workingDirectory, keychain);
        parts.drivesService = service;
        // Without backends no updater is set, and the migration runs with no network access.
        if (backends)
            parts.workgroupUpdater = std::make_shared<const DKWorkgroupUpdater>(service, backends);
        parts.workingDirectoryManager = workingDirectory;
        parts.orvaneDomain = kBase;
        parts.mountPoint = std::make_shared<const OVMountPoint>(folder / "Orvane");
        parts.fileManager = fileManager;
        parts.userDrivesPreferences = preferences;
        return DKDriveMigrator::create(std::move(parts));
    }
    // Runs one migration to its completion (bounded).
    bool migrate()
    {
        std::promise<void> done;
        // The pointer from migrator() is released at the end of this statement, so work that goes
        // on afterwards cannot rely on the test to keep the migrator alive.
        migrator()->migrate([&] { done.set_value(); });
        // The wait is limited so that a migration that never calls back fails the test instead of
        // hanging it.
        bool completed = done.get_future().wait_for(60s) == std::future_status::ready;
        // After the callback, operations still queued in the service and messages still queued in
        // the logger are drained too, so the checks that follow see the final state.
        service->waitForOperations();
        Logger::sharedLogger()->flush();
        return completed;
    }
    // Looks the drive up after a restart, which proves that it was written to Drives.db and is not
    // merely in the service's memory. As a side effect world.service is a new object from here on.
    std::shared_ptr<Drive> stored(const std::string& uuid)
    {
        restart();
        return service->loadedDrive(uuid);
    }
    // An unreadable file gives an empty string, in which a search for a token finds nothing.
    // Callers must check that the result is not empty before they take a failed search as proof.
    std::string drivesDatabaseBytes() const
    {
        auto bytes = readWholeFile(folder / "Drives.db");
        return bytes ? *bytes : std::string();
    }
    // Compares whole messages, so a text that is merely part of a longer message does not count.
    bool logged(const std::string& message) const
    {
        for (const auto& text : log->messages()) {
            if (text == message)
                return true;
        }
        return false;
    }
};

}  // namespace

TEST(DriveMigrator, MovesLegacyDrivesIntoTheStoreAndRemovesTheLegacyRecords)
{
    MigrationWorld world;
    // The cloud has to be running before the migration, which asks it for the identifiers the
    // legacy settings lack.
    auto cloud = fakecloud::FakeCloud::start({.root = world.folder / "cloud", .keepAliveTimeout = 1s});
    ASSERT_TRUE(cloud) << cloud.error();
    std::string baseURL = (*cloud)->baseURL();
    // Ignores the drive it is given and sends every request to the fake cloud. The address is
    // captured by value, so the function does not depend on the local variable.
    world.backends = [baseURL](const Drive&) {
        return BackendFactory::backend(std::make_shared<BackendConfiguration>(baseURL, std::nullopt, BackendType::cloud), {}, nullptr, {});
    };

    auto full = legacyDrive("ann", "acme", "Work", "UUID-A");
    // A bare domain without host or actual domain, a numeric workgroup id, and a drive that was not mounted.
    auto bare = legacyDrive("bob", "beta", "Home", "UUID-B");
    bare.entry["remount"] = "Unmounted";
    bare.settings.erase("hostName");
    bare.settings.erase("actualDomain");
    bare.settings["workgroupId"] = 7;
    // No UUID and no remount: a fresh UUID, reconnect off.
    auto noUUID = legacyDrive("cy", "gamma.example.org", "Gamma", "ignored");
    // The text "ignored" still appears in the device id and the tokens of this drive; only the
    // UUID field itself is absent.
    noUUID.settings.erase("driveUUID");
    noUUID.entry.erase("remount");
    world.legacy = {full, bare, noUUID};
    world.writeLegacy();
    // Old log folders of the first drive, under "<user>@<first label of the domain>".
    auto logs = std::filesystem::path(*world.workingDirectory->logFolderDirectory());
    for (const char* name : {"diagnostic", "OrvaneFS"}) {
        std::filesystem::create_directories(logs / name / "ann@acme");
        std::ofstream(logs / name / "ann@acme" / "old.log") << name;
    }

    ASSERT_TRUE(world.migrate());

    // stored() restarts the service, so the checks on the other two drives below also read what
    // was saved.
    auto work = world.stored("UUID-A");
    ASSERT_TRUE(work);
    EXPECT_EQ(work->driveName, "Work");
    // The mount point is the root given to the migrator plus the legacy label, while the offline
    // folder is named after the UUID.
    EXPECT_EQ(work->mountPoint, (world.folder / "Orvane" / "Work").string());
    EXPECT_EQ(work->offlinePath, (world.support / ".Sync" / "UUID-A").string());
    EXPECT_EQ(work->username, "ann");
    // The two addresses are completed differently: "acme" takes the drive's host "eu.example.net",
    // whereas "acme-actual" takes the base domain.
    EXPECT_EQ(work->domainURLString, "acme.eu.example.net");
    EXPECT_EQ(work->actualDomainURLString, "acme-actual." + kBase);
    EXPECT_EQ(work->deviceID, "device-UUID-A");
    // The legacy records hold no start path, so a migrated drive has an empty one. The test for an
    // already stored drive relies on this difference.
    EXPECT_EQ(work->cloudStartPath, "");
    EXPECT_EQ(work->userId, 42u);
    auto workToken = world.service->readTokenForDrive(*work);
    ASSERT_TRUE(workToken);
    EXPECT_EQ(workToken->UUID, "UUID-A");
    EXPECT_EQ(workToken->accessToken, "ACCESS-SECRET-UUID-A");
    EXPECT_EQ(workToken->refreshToken, "REFRESH-SECRET-UUID-A");
    EXPECT_EQ(workToken->domain, "acme.eu.example.net");
    EXPECT_EQ(workToken->workgroupID, "wg-UUID-A");
    EXPECT_TRUE(world.preferences->shouldReconnect(*work));

    auto home = world.service->loadedDrive("UUID-B");
    ASSERT_TRUE(home);
    // With neither a host nor an actual domain, "beta" is completed with the base domain and the
    // result serves for both addresses.
    EXPECT_EQ(home->domainURLString, "beta." + kBase);
    EXPECT_EQ(home->actualDomainURLString, "beta." + kBase);
    EXPECT_FALSE(world.preferences->shouldReconnect(*home));
    // Listed as incomplete (numeric workgroup id) and completed from the service.
    EXPECT_TRUE(world.logged("Updating drive data incomplete during migration"));
    EXPECT_EQ(world.service->readTokenForDrive(*home)->workgroupID, "wg-1");

    std::shared_ptr<Drive> gamma;
    // The UUID was made during the migration and is unknown here, so the drive is found by its
    // label.
    for (const auto& [uuid, drive] : world.service->loadedDrives()) {
        if (drive->driveName == "Gamma")
            gamma = drive;
    }
    ASSERT_TRUE(gamma);
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(gamma->driveUUID.size(), 36u);
    // This domain already contains dots, so the host "eu.example.net" in its settings is not
    // appended.
    EXPECT_EQ(gamma->domainURLString, "gamma.example.org");
    EXPECT_FALSE(world.preferences->shouldReconnect(*gamma));

    // Log folders now carry the drive id.
    for (const char* name : {"diagnostic", "OrvaneFS"}) {
        EXPECT_FALSE(std::filesystem::exists(logs / name / "ann@acme")) << name;
        EXPECT_TRUE(std::filesystem::exists(logs / name / "UUID-A" / "old.log")) << name;
    }
    // Tokens are sealed in the store and never logged.
    auto database = world.drivesDatabaseBytes();
    // Guards the searches below, which would pass on an empty string without proving anything.
    ASSERT_FALSE(database.empty());
    for (const auto& text : {"ACCESS-SECRET-UUID-A", "REFRESH-SECRET-UUID-A", "ACCESS-SECRET-UUID-B"}) {
        EXPECT_EQ(database.find(text), std::string::npos) << text;
        EXPECT_EQ(world.log->text().find(text), std::string::npos) << text;
    }
    // The legacy records are gone, so the next start migrates nothing.
    EXPECT_FALSE(std::filesystem::exists(world.listFile()));
    for (const auto& drive : world.legacy)
        EXPECT_FALSE(std::filesystem::exists(world.settingsFile(drive.entry)));
    // Drops the messages of the first migration; otherwise its success messages would be found
    // again by the check after the second one.
    world.log->takeMessages();
    ASSERT_TRUE(world.migrate());
    EXPECT_FALSE(world.logged("Succesfully migrated drive"));
    // The drive without a legacy UUID is the telling case: a second migration would give it
    // another fresh UUID and raise the count to 4.
    EXPECT_EQ(world.service->loadedDrives().size(), 3u);
}

TEST(DriveMigrator, WithoutLegacyDataNothingIsSavedAndTheMigrationCompletes)
{
    MigrationWorld world;
    // The completion must be called even when there is nothing to migrate, since migrate() waits
    // for it and otherwise returns false.
    ASSERT_TRUE(world.migrate());
    EXPECT_TRUE(world.service->loadedDrives().empty());
    EXPECT_FALSE(std::filesystem::exists(world.listFile()));
}

TEST(DriveMigrator, ADriveAlreadyInTheStoreIsSkippedButKeepsItsReconnectChoice)
{
    MigrationWorld world;
    // The start path "/Start" and the other values differ from what the legacy records would
    // produce, so overwriting this drive would be visible.
    auto existing = Drive::make("Work", "UUID-A", "/m/Work", "/o/Work", "ann", "acme.example.com", "acme.example.com", "dev", "/Start", 42);
    ASSERT_TRUE(world.store->saveDrive(*existing, nullptr));
    // The drive was saved directly into the store, behind the service's back; the restart makes
    // the service load it.
    world.restart();
    // Set against the legacy entry, which says "Mounted". The value true at the end can thus only
    // come from the migration and not from the earlier choice.
    world.preferences->setShouldReconnect(false, *existing);
    world.legacy = {legacyDrive("ann", "acme", "Work", "UUID-A")};
    world.writeLegacy();
    auto logs = std::filesystem::path(*world.workingDirectory->logFolderDirectory());
    std::filesystem::create_directories(logs / "diagnostic" / "ann@acme");

    ASSERT_TRUE(world.migrate());
    EXPECT_TRUE(world.logged("Drive already migrated - skipping"));
    EXPECT_FALSE(world.logged("Succesfully migrated drive"));
    auto drive = world.stored("UUID-A");
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->cloudStartPath, "/Start");  // not saved again
    EXPECT_TRUE(world.preferences->shouldReconnect(*drive));
    // A skipped drive's log folder keeps its old name; in the first test, where the drive is
    // really moved, the folder is renamed.
    EXPECT_TRUE(std::filesystem::exists(logs / "diagnostic" / "ann@acme"));
    EXPECT_FALSE(std::filesystem::exists(world.listFile()));
}

TEST(DriveMigrator, DamagedLegacyRecordsDoNotStopTheStartAndLoseNothingReadable)
{
    MigrationWorld world;
    // A damaged list: the start goes on, nothing is saved.
    world.writeSettings(nlohmann::json{{"username", "ann"}, {"driveDomain", "acme"}}, Base64::encode(legacyDrive("ann", "acme", "W", "U").settings.dump()));
    {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the migration reads it.
        std::ofstream(world.listFile()) << "bplist00 not an archive";
    }
    ASSERT_TRUE(world.migrate());
    EXPECT_TRUE(world.service->loadedDrives().empty());

    // One readable drive beside one whose settings are damaged and one whose settings are missing.
    auto good = legacyDrive("ann", "acme", "Work", "UUID-A");
    auto damaged = legacyDrive("bob", "beta", "Home", "UUID-B");
    auto missing = legacyDrive("cy", "gamma", "Gamma", "UUID-C");
    // Makes writeLegacy() list this drive without writing a settings file for it.
    missing.settings = nullptr;
    // The damaged drive stands before the readable one, so a migration that gave up at the first
    // failure would not reach "Work".
    world.legacy = {damaged, good, missing};
    // Also replaces the damaged list from the first half, and overwrites the settings left under
    // ann@acme, whose UUID was "U", with those of UUID-A.
    world.writeLegacy();
    // Must follow writeLegacy(), which has just written valid settings for this drive.
    world.writeSettings(damaged.entry, "%%% not base64 %%%");
    ASSERT_TRUE(world.migrate());
    EXPECT_TRUE(world.logged("Failure migrating drive - error loading old settings"));
    EXPECT_TRUE(world.stored("UUID-A"));
    EXPECT_EQ(world.service->loadedDrives().size(), 1u);
    // The list goes although two of its drives were not migrated: settings that cannot be read are
    // not kept for another try, in contrast to drives that cannot be saved, as the next test
    // shows.
    EXPECT_FALSE(std::filesystem::exists(world.listFile()));
}

TEST(DriveMigrator, ADriveThatCannotBeSavedKeepsItsLegacyRecordsForTheNextStart)
{
    MigrationWorld world;
    auto good = legacyDrive("ann", "acme", "Work", "UUID-A");
    auto unsaved = legacyDrive("bob", "beta", "Home", "UUID-B");
    // Joined to the mount root "Orvane", this label would lead to the folder "escape" beside it,
    // which is checked for below.
    auto badLabel = legacyDrive("cy", "gamma", "../escape", "UUID-C");
    auto badUUID = legacyDrive("dee", "delta", "Delta", "../UUID-D");
    // The first drive is already migrated by an earlier start.
    world.legacy = {good};
    world.writeLegacy();
    ASSERT_TRUE(world.migrate());
    ASSERT_TRUE(world.stored("UUID-A"));

    // This start the store cannot seal tokens: the second drive's save fails; two more cannot be built.
    world.legacy = {good, unsaved, badLabel, badUUID};
    // Writes the records of the first drive again, as if an earlier start had saved the drive but
    // not finished its clean-up.
    world.writeLegacy();
    // Reaches the store already open, because it shares this cipher. The first drive is not
    // affected, as it is skipped rather than saved.
    world.cipher->failSealing = true;
    world.log->takeMessages();
    ASSERT_TRUE(world.migrate());
    EXPECT_TRUE(world.logged("Failure migrating drive"));
    // These look at the running service without a restart, so a drive that stayed in memory after
    // its failed save would be caught.
    EXPECT_FALSE(world.service->loadedDrive("UUID-B"));
    EXPECT_FALSE(world.service->loadedDrive("UUID-C"));
    EXPECT_FALSE(world.service->loadedDrive("UUID-D"));
    EXPECT_FALSE(std::filesystem::exists(world.folder / "escape"));
    // The skipped drive's records are gone; the others' stay, and only they remain listed.
    EXPECT_FALSE(std::filesystem::exists(world.settingsFile(good.entry)));
    for (const auto& drive : {unsaved, badLabel, badUUID})
        EXPECT_TRUE(std::filesystem::exists(world.settingsFile(drive.entry))) << drive.entry.dump();
    DKDrivesStorage list(world.fileManager, std::make_shared<DKKeyedArchiving>(), world.workingDirectory);
    list.loadDrivesSettings();
    // The remaining entries must be unchanged and in their original order; just the first one,
    // "good", has been taken out.
    EXPECT_EQ(list.drivesSettings(), (std::vector<nlohmann::json>{unsaved.entry, badLabel.entry, badUUID.entry}));

    // Next start, sealing works again: the unsaved drive moves; the unusable ones stay listed.
    world.cipher->failSealing = false;
    world.restart();
    ASSERT_TRUE(world.migrate());
    auto home = world.stored("UUID-B");
    ASSERT_TRUE(home);
    EXPECT_EQ(world.service->readTokenForDrive(*home)->accessToken, "ACCESS-SECRET-UUID-B");
    EXPECT_FALSE(std::filesystem::exists(world.settingsFile(unsaved.entry)));
    list.loadDrivesSettings();
    // The list file is kept as long as it has entries: the saved drive is removed from it, and the
    // two with an unusable label or UUID are left.
    EXPECT_EQ(list.drivesSettings(), (std::vector<nlohmann::json>{badLabel.entry, badUUID.entry}));
}
