// The application with its real neighbours: OrvaneConnect as a child process, the stand-in daemon it
// starts for a drive (tests/support/FakeDaemon through ORVANE_DRIVEFS_PROGRAM) and the real orvanecli.
// A drive saved in the sealed drive database is reconnected at start, the daemon receives its details
// with the token opened again, the tool lists and disconnects it, and SIGTERM ends everything with no
// child left.
#include <gtest/gtest.h>

#include <iostream>

#include "App/AppDelegate.h"
#include "Components/Authentication/Keychain/KeychainBackend.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "Services/DrivesService/DKDriveSettingsDB.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"

using namespace orvane_test;

namespace {

constexpr const char* kDriveUUID = "UUID-E2E-1";
constexpr const char* kAccessToken = "access-e2e-1";

// The drive store as the application finds it: one drive with its token sealed by this installation's
// cipher (the same keychain the application will use).
bool seedDrive(OrvaneConnectWorld& world)
{
    auto privateFolder = world.supportFolder() / "Private";
    std::filesystem::create_directories(privateFolder / "Storage");
    auto keychain = KeychainBackend::makeDefault(privateFolder / "Keychain");
    std::cout << "Keychain backend: " << keychain->name() << std::endl;
    auto cipher = std::make_shared<OVSimpleDataCipher>(keychain, privateFolder);
    DKDriveSettingsDB database(privateFolder / "Storage", "Drives.db", cipher, AppDelegate::kDataCipherKeyText);
    if (!database.openDatabase())
        return false;
    auto mountPoint = world.homeFolder() / "Orvane" / "Work";
    auto drive = Drive::make("Work", kDriveUUID, mountPoint.string(), "", "jo", "acme.orvane.test", "acme.orvane.test",
                             "device-1", "", 7);
    Token token{kDriveUUID, kAccessToken, "acme.orvane.test", "refresh-e2e-1", 7, "wg"};
    return database.saveDrive(*drive).has_value() && database.saveToken(token).has_value();
}

std::optional<nlohmann::json> waitForJsonFile(const std::filesystem::path& file, ChildProcess& application)
{
    std::optional<nlohmann::json> found;
    (void)waitFor(
        [&] {
            std::ifstream stream(file);
            auto document = nlohmann::json::parse(stream, nullptr, false);
            if (document.is_object())
                found = std::move(document);
            return found.has_value() || application.waitForExit(0ms).has_value();  // or it ended instead
        },
        kProcessTimeout, 20ms);
    return found;
}

pid_t daemonPid(OrvaneConnectWorld& world)
{
    pid_t pid = 0;
    std::ifstream(world.daemonFolder() / (std::string(kDriveUUID) + ".pid")) >> pid;
    return pid;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.seedLaunchedInstallation();
        // An application the start's system profile finds among the installed ones.
        std::filesystem::create_directories(world.root() / "share" / "applications");
        std::ofstream(world.root() / "share" / "applications" / "org.example.ProfiledEditor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Profiled Editor\nExec=profiled-editor\n";
        ASSERT_TRUE(seedDrive(world));
        world.addEnvironment(std::string("ORVANE_DRIVEFS_PROGRAM=") + FAKE_DRIVE_DAEMON_PATH);
        world.addEnvironment("ORVANE_FAKE_DAEMON_MODE=normal");
        world.addEnvironment("ORVANE_FAKE_DAEMON_DIR=" + world.daemonFolder().string());
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.waitForPorts()) << world.applicationOutput();
    }

    // SIGTERM: the application unmounts, ends with status 0, and neither it nor the daemon is left.
    void terminateAndCheck(pid_t daemon)
    {
        ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
        auto status = world.application.waitForExit(std::chrono::seconds(90));
        ASSERT_TRUE(status) << "did not end on SIGTERM\n" << world.applicationOutput();
        EXPECT_EQ(*status, 0) << world.applicationOutput();
        EXPECT_EQ(::kill(-world.application.pid(), 0), -1) << "a process of its group is still running";
        if (daemon > 0) {
            EXPECT_TRUE(waitUntilGone(daemon, kProcessTimeout)) << "the daemon outlived the application";
        }
    }

    OrvaneConnectWorld world;
};

}  // namespace

TEST_F(EndToEnd, SavedDriveIsReconnectedAtStartListedByTheToolAndUnmountedOnSigterm)
{
    auto details = waitForJsonFile(world.daemonFolder() / (std::string(kDriveUUID) + ".details.json"), world.application);
    ASSERT_TRUE(details) << world.applicationOutput();
    EXPECT_EQ((*details)["drive"].value("driveId", ""), kDriveUUID) << *details;
    EXPECT_EQ((*details)["token"].value("accessToken", ""), kAccessToken) << "the sealed token was not opened";
    ASSERT_TRUE((*details)["preferences"].is_object()) << *details;
    EXPECT_TRUE((*details)["preferences"].contains("ppassword")) << *details;

    auto [connected, listing] = world.waitForDrivesListing({"Work", "Connected"});
    EXPECT_TRUE(connected) << listing << "\n" << world.applicationOutput();
    pid_t daemon = daemonPid(world);
    EXPECT_GT(daemon, 0);
    EXPECT_EQ(::kill(daemon, 0), 0) << "the daemon is not running";

    // The token never reaches the tool's output or the application's.
    EXPECT_EQ(listing.find(kAccessToken), std::string::npos);
    EXPECT_EQ(world.applicationOutput().find(kAccessToken), std::string::npos);

    terminateAndCheck(daemon);
}

TEST_F(EndToEnd, AStartWritesTheMachinesProfileToHardwareLog)
{
    // The one entry, written once the profile is gathered (in the background), in the diagnostic logs.
    std::string entry;
    bool written = waitFor(
        [&] {
            std::error_code error;
            for (auto it = std::filesystem::recursive_directory_iterator(world.supportFolder(), error);
                 !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
                if (it->path().filename() == "hardware.log")
                    entry = readAll(it->path());
            return entry.find("Profiled Editor") != std::string::npos;
        },
        kProcessTimeout);
    ASSERT_TRUE(written) << "hardware.log holds: " << entry << "\n" << world.applicationOutput();
    EXPECT_NE(entry.find("Hardware information"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Installed Applications"), std::string::npos) << entry;
    EXPECT_NE(entry.find("System Information"), std::string::npos) << entry;

    terminateAndCheck(daemonPid(world));
}

TEST_F(EndToEnd, ToolDisconnectsTheDriveAndItsDaemonEnds)
{
    auto [connected, listing] = world.waitForDrivesListing({"Work", "Connected"});
    ASSERT_TRUE(connected) << listing << "\n" << world.applicationOutput();
    pid_t daemon = daemonPid(world);
    ASSERT_GT(daemon, 0);

    auto run = world.runTool({"drives", "disconnect", "work"});  // labels match without regard to case
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(waitUntilGone(daemon, kProcessTimeout)) << "the daemon did not end after the disconnect";
    auto [disconnected, after] = world.waitForDrivesListing({"Work", "Disconnected"});
    EXPECT_TRUE(disconnected) << after;

    terminateAndCheck(0);
}
