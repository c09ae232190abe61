// OrvaneConnect as a real child process migrates an older installation's drives at start-up, before its
// IPC server answers: the migrated drive is listed, its token is nowhere on disk or in the output in the
// clear, the legacy records are gone, a damaged record does not stop the start, and the next start lists
// the same single drive.
#include <gtest/gtest.h>

#include "Common/Constants/OVCliCommand.h"
#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Text/Base64.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"

using namespace orvane_test;

namespace {

// Both token texts are distinctive enough that the byte search at the end of the test cannot match
// them by chance.
constexpr const char* kAccessToken = "ACCESS-SECRET-4f1c";
constexpr const char* kRefreshToken = "REFRESH-SECRET-9a2e";

// Lays down two legacy drives: ann@acme with complete settings, and bob@beta whose settings file
// is not the base64 JSON the migration expects. An ASSERT that fails here returns from this helper
// alone; the calling test carries on.
void writeLegacyInstallation(const std::filesystem::path& support)
{
    // Each entry's username and driveDomain must match a settings folder created below as
    // "<username>@<driveDomain>", because the entry itself holds no path to its settings.
    nlohmann::json entries = nlohmann::json::array(
        {{{"username", "ann"}, {"driveDomain", "acme"}, {"description", "Work"}, {"remount", "Unmounted"}},
         {{"username", "bob"}, {"driveDomain", "beta"}, {"description", "Broken"}, {"remount", "Mounted"}}});
    ASSERT_TRUE(DKKeyedArchiving().archiveRootObject(*KeyedArchiveValue::fromJson(entries), support / "drives.plist"));
    nlohmann::json settings = {{"drivename", "Work"},        {"driveUUID", "6C1D8E2A-0B3F-4A5C-9D7E-1F2A3B4C5D6E"},
                               {"username", "ann"},          {"domain_url", "acme"},
                               {"hostName", "example.net"},  {"deviceId", "device-1"},
                               {"userId", 42},               {"access_token", kAccessToken},
                               {"refresh_token", kRefreshToken}, {"workgroupId", "wg-1"}};
    std::filesystem::create_directories(support / "Private" / "ann@acme");
    // The tokens lie in this file as base64, which a search for their plain text does not find.
    // That is why the test also checks separately that the file is gone after the start.
    ASSERT_TRUE(writeFileAtomically(support / "Private" / "ann@acme" / "settings.plist", Base64::encode(settings.dump())));
    std::filesystem::create_directories(support / "Private" / "bob@beta");
    ASSERT_TRUE(writeFileAtomically(support / "Private" / "bob@beta" / "settings.plist", "damaged"));
}

// Answers the listed drives, or a JSON null when the connection fails, the command does not
// succeed or the reply has no payload. The test's is_array() check catches all three.
nlohmann::json listDrives(const nlohmann::json& ports)
{
    auto client = SyncIPCClient::connect(ports["api"], ports["notifications"]);
    if (!client)
        return nullptr;
    auto drives = client->call(OVCliCommand::listDrives);
    if (!drives || !drives->succeeded)
        return nullptr;
    return drives->document.value("payload", nlohmann::json());
}

// Asks the process to end with SIGTERM and accepts nothing but exit status 0 within
// kProcessTimeout; a timeout leaves no status and counts as a failure.
bool stop(OrvaneConnectWorld& world)
{
    if (::kill(world.application.pid(), SIGTERM) != 0)
        return false;
    auto status = world.application.waitForExit(kProcessTimeout);
    return status && *status == 0;
}

// The files under the folder whose bytes contain the text.
std::vector<std::string> filesContaining(const std::filesystem::path& folder, const std::string& text)
{
    // The error_code overloads end the walk at the first directory error instead of throwing, and
    // the files found up to then are returned. Files that cannot be read are passed over.
    std::vector<std::string> found;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (!entry->is_regular_file())
            continue;
        auto bytes = readWholeFile(entry->path());
        if (bytes && bytes->find(text) != std::string::npos)
            found.push_back(entry->path().string());
    }
    return found;
}

}  // namespace

TEST(DriveMigrationProcess, AStartMigratesTheLegacyDrivesOnceAndKeepsTheirTokensSealed)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    // The legacy records must be in place before startApplication(), since the migration runs
    // during start-up.
    writeLegacyInstallation(world.supportFolder());

    ASSERT_TRUE(world.startApplication());
    auto ports = world.waitForPorts();
    ASSERT_TRUE(ports) << world.applicationOutput();
    auto drives = listDrives(*ports);
    ASSERT_TRUE(drives.is_array()) << world.applicationOutput();
    // Two drives were listed in the legacy records; bob's damaged settings yield none, so one
    // remains.
    ASSERT_EQ(drives.size(), 1u) << drives;
    EXPECT_EQ(drives[0]["driveName"], "Work");
    EXPECT_EQ(drives[0]["driveId"], "6C1D8E2A-0B3F-4A5C-9D7E-1F2A3B4C5D6E");
    // The legacy domain "acme" has no dot, so it is completed with the drive's hostName
    // "example.net".
    EXPECT_EQ(drives[0]["domain"], "acme.example.net");
    EXPECT_EQ(drives[0]["username"], "ann");
    // The process has ended before the folders are examined, so it can no longer write to them
    // during the checks below.
    ASSERT_TRUE(stop(world)) << world.applicationOutput();

    EXPECT_FALSE(std::filesystem::exists(world.supportFolder() / "drives.plist"));
    EXPECT_FALSE(std::filesystem::exists(world.supportFolder() / "Private" / "ann@acme" / "settings.plist"));
    EXPECT_TRUE(std::filesystem::exists(world.supportFolder() / "Private" / "Storage" / "Drives.db"));
    // The search covers the whole root of the world, not just the support folder, so a token left
    // in a log or a temporary file there fails the test too.
    for (const char* secret : {kAccessToken, kRefreshToken})
        EXPECT_EQ(filesContaining(world.root(), secret), std::vector<std::string>()) << secret;

    // The next start finds nothing to migrate and lists the same drive once.
    std::filesystem::remove(world.supportFolder() / "ipcPorts.json");
    // The ports file of the first run is deleted above so that its ports cannot be mistaken for
    // those of this second process.
    ASSERT_TRUE(world.startApplication());
    ports = world.waitForPorts();
    ASSERT_TRUE(ports) << world.applicationOutput();
    drives = listDrives(*ports);
    ASSERT_TRUE(drives.is_array()) << world.applicationOutput();
    // A second migration of the same drive under another id would show up here as a count of 2.
    EXPECT_EQ(drives.size(), 1u) << drives;
    ASSERT_TRUE(stop(world)) << world.applicationOutput();
}
