// The real orvanecli against the real OrvaneConnect for the settings commands: the proxy and the
// bandwidth limits are set, shown and still there after the application restarts (the proxy password
// never shown nor logged); and with a drive mounted through the stand-in daemon, the sync switch and a
// drive configuration, a long command whose result the tool takes from its status notification.
#include <gtest/gtest.h>

#include <iostream>

#include "App/AppDelegate.h"
#include "Common/UserInfo/DKUserPreferences.h"
#include "Common/UserInfo/DKUserPreferencesKeyArchiveStorage.h"
#include "Components/Authentication/Keychain/KeychainBackend.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "Services/DrivesService/DKDriveSettingsDB.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"

using namespace orvane_test;

namespace {

constexpr const char* kProxyPassword = "pr0xy-s3cret";

bool startAndWait(OrvaneConnectWorld& world)
{
    // The overload with an error code does not throw, and its result is dropped because on a first
    // launch there may be no file to remove.
    std::error_code ignored;
    std::filesystem::remove(world.supportFolder() / "ipcPorts.json", ignored);  // a new one marks the new server
    return world.startApplication() && world.waitForPorts().has_value();
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The exit status must be
// 0, so an application killed by the signal instead of handling it fails here.
void terminate(OrvaneConnectWorld& world)
{
    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    auto status = world.application.waitForExit(std::chrono::seconds(90));
    ASSERT_TRUE(status) << "did not end on SIGTERM\n" << world.applicationOutput();
    EXPECT_EQ(*status, 0) << world.applicationOutput();
}

// The JSON object the tool printed, or null.
nlohmann::json printedObject(const std::string& output)
{
    // Takes everything from the first opening to the last closing brace, so words printed around
    // the object do no harm: from 'ok {"a":1} done' it parses {"a":1}. Text with no braces gives
    // null and malformed JSON gives a discarded value instead of an exception, and neither equals
    // an expected object.
    auto start = output.find('{');
    auto end = output.rfind('}');
    if (start == std::string::npos || end == std::string::npos || end < start)
        return nullptr;
    return nlohmann::json::parse(output.substr(start, end - start + 1), nullptr, false);
}

struct ToolCase {
    std::vector<std::string> arguments;
    int status;
    std::string output;  // the text the output must hold
};

// The cases run in order against the same application, so one case can check what an earlier one
// changed. The checks are not fatal: after a failure the remaining cases still run, each naming
// its own command.
void expectRuns(OrvaneConnectWorld& world, std::initializer_list<ToolCase> cases)
{
    for (const auto& testCase : cases) {
        auto run = world.runTool(testCase.arguments);
        std::string command;
        for (const auto& argument : testCase.arguments)
            command += argument + " ";
        EXPECT_EQ(run.status, testCase.status) << command << "\n" << run.output;
        EXPECT_NE(run.output.find(testCase.output), std::string::npos) << command << "\n" << run.output;
    }
}

}  // namespace

// The same expectations are checked twice, first on the application that took the settings and
// then on a fresh process that can only have them from storage.
TEST(CommandLineSettingsEndToEnd, ProxyAndBandwidthAreSetShownAndKeptAcrossARestart)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    ASSERT_TRUE(startAndWait(world)) << world.applicationOutput();

    // The password goes through standard input, ended by a newline, and so does not appear among
    // the tool's arguments.
    auto set = world.runTool({"proxy", "set", "proxy.lan", "3128", "--enable", "enabled", "--username", "ann",
                              "--password-stdin"},
                             std::string(kProxyPassword) + "\n");
    EXPECT_EQ(set.status, 0) << set.output;
    EXPECT_NE(set.output.find("Successfully set proxy settings"), std::string::npos) << set.output;
    // The rejected upload limit of 24 comes after the accepted 50, and the limits compared below
    // still hold 50, so a refused command must not change them. Disabling and enabling the proxy
    // must likewise keep its address, port and user name.
    expectRuns(world, {
        {{"settings", "max-bandwidth", "set", "--maxUploadKBps", "50", "--maxDownloadKBps", "0"}, 0,
         "Successfully set bandwidth throttling"},
        {{"settings", "max-bandwidth", "set", "--maxUploadKBps", "24"}, 1,
         "Speed should be at least 25 KB/s and be a numeric value."},
        {{"proxy", "disable"}, 0, "Successfully disabled proxy settings"},
        {{"proxy", "enable"}, 0, "Successfully enabled proxy settings"},
    });

    // The whole object is compared, so an extra key, such as one for the password, would fail as
    // well.
    const nlohmann::json proxy{{"enabled", true}, {"address", "proxy.lan"}, {"port", "3128"}, {"username", "ann"}};
    // The tool prints limits as text, and the download limit set to 0 is shown empty.
    const nlohmann::json limits{{"maxUploadKBps", "50"}, {"maxDownloadKBps", ""}};
    for (int launch = 0; launch < 2; ++launch) {
        auto shown = world.runTool({"proxy", "show"});
        EXPECT_EQ(shown.status, 0) << shown.output;
        EXPECT_EQ(printedObject(shown.output), proxy) << "launch " << launch << "\n" << shown.output;
        auto bandwidth = world.runTool({"settings", "max-bandwidth", "show"});
        EXPECT_EQ(bandwidth.status, 0) << bandwidth.output;
        EXPECT_EQ(printedObject(bandwidth.output), limits) << "launch " << launch << "\n" << bandwidth.output;
        EXPECT_EQ(shown.output.find(kProxyPassword), std::string::npos);
        terminate(world);
        // Only the first pass starts the application again, so after the loop no application is
        // left running.
        if (launch == 0) {
            ASSERT_TRUE(startAndWait(world)) << world.applicationOutput();
        }
    }
    // Searched after the last launch has ended, so that what is written during shutdown is
    // included.
    EXPECT_EQ(world.applicationOutput().find(kProxyPassword), std::string::npos) << "the proxy password reached a log";
}

namespace {

constexpr const char* kDriveUUID = "UUID-CLI-1";

// Must run before the application starts, as the drive is expected to be in the database by then.
// The token is sealed with the keychain folder and key text the application uses, otherwise it
// could not open it. The token is saved only if saving the drive succeeded.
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
    Token token{kDriveUUID, "access-cli-1", "acme.orvane.test", "refresh-cli-1", 7, "wg"};
    return database.saveDrive(*drive).has_value() && database.saveToken(token).has_value();
}

}  // namespace

TEST(CommandLineSettingsEndToEnd, SyncSwitchAndDriveConfigurationWaitForTheApplication)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    ASSERT_TRUE(seedDrive(world));
    // The environment is handed to the child process when it starts, so these entries must be
    // added before startAndWait.
    world.addEnvironment(std::string("ORVANE_DRIVEFS_PROGRAM=") + FAKE_DRIVE_DAEMON_PATH);
    world.addEnvironment("ORVANE_FAKE_DAEMON_MODE=normal");
    world.addEnvironment("ORVANE_FAKE_DAEMON_DIR=" + world.daemonFolder().string());
    ASSERT_TRUE(startAndWait(world)) << world.applicationOutput();
    // The escaped quotes make the search match a whole JSON string: a mount path ending in /Work
    // does not count as the label "Work". The check below that the old label is gone relies on
    // this.
    auto [connected, listing] = world.waitForDrivesListing({"\"Work\"", "\"Connected\""});
    ASSERT_TRUE(connected) << listing << "\n" << world.applicationOutput();

    // Order matters: sync is shown while it is off and then switched on again, and the
    // configuration that must fail comes before the rename, while the drive is still called
    // "Work". The rename itself uses "work", as labels match without regard to case.
    expectRuns(world, {
        {{"settings", "sync", "disable"}, 0, "Successfully disabled sync"},
        {{"settings", "sync", "show"}, 0, "disabled"},
        {{"settings", "sync", "enable"}, 0, "Successfully enabled sync"},
        // No display in this world: the session has no global shortcuts.
        {{"settings", "shortcuts", "enable", "openSearch"}, 1, "Global keyboard shortcuts are not available in this desktop session."},
        // The new start path is asked of the drive's service, which no server answers here.
        {{"drives", "configure", "Work", "--cloudStartPath", "/Projects"}, 1, "Cloud start path does not exist."},
        // The tool prints the result it takes from "cli_drive_configuration_status".
        {{"drives", "configure", "work", "--driveName", "Job"}, 0, "Drive updated successfully"},
    });
    // The listing is polled rather than read once, since the drive has to be both renamed and
    // connected.
    auto [renamed, after] = world.waitForDrivesListing({"\"Job\"", "\"Connected\""});
    EXPECT_TRUE(renamed) << after << "\n" << world.applicationOutput();
    EXPECT_EQ(after.find("\"Work\""), std::string::npos) << after;
    terminate(world);
}

// Preferences of an older version keep one application-wide co-editing set; the start after the update
// gives every account that set (switched on) and stamps the new version, before the tool is answered.
TEST(CommandLineSettingsEndToEnd, OlderPreferencesAreMigratedToPerAccountCoEditingAtStart)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    ASSERT_TRUE(seedDrive(world));
    const nlohmann::json options = {{"word", "alwaysAsk"}, {"excel", "never"}};
    auto preferencesFile = world.supportFolder() / "preferences.plist";
    {
        // The block ends this object's life before the application opens the same file. Reading
        // first keeps the other preferences: the write puts back the whole dictionary with just
        // the version removed and the old co-editing set added.
        DKUserPreferences older(std::make_shared<DKUserPreferencesKeyArchiveStorage>(preferencesFile), nullptr, "");
        older.read();
        auto dictionary = older.preferences();
        dictionary.erase("version");
        // Switched off here but expected on after the migration, while the options must come
        // through unchanged. A plain copy of the old set would therefore fail the comparison at
        // the end.
        dictionary["collaborationSettings"] = {{"collaborationEnabled", false}, {"collaborationOptions", options}};
        older.write(dictionary);
    }
    world.addEnvironment(std::string("ORVANE_DRIVEFS_PROGRAM=") + FAKE_DRIVE_DAEMON_PATH);
    world.addEnvironment("ORVANE_FAKE_DAEMON_MODE=normal");
    world.addEnvironment("ORVANE_FAKE_DAEMON_DIR=" + world.daemonFolder().string());
    ASSERT_TRUE(startAndWait(world)) << world.applicationOutput();
    auto [connected, listing] = world.waitForDrivesListing({"\"Work\""});
    ASSERT_TRUE(connected) << listing << "\n" << world.applicationOutput();
    // Ended before the file is read again, so that the application cannot be writing it at the
    // same time.
    terminate(world);

    // A new object, so the values checked come from the file and not from the dictionary written
    // above.
    DKUserPreferences migrated(std::make_shared<DKUserPreferencesKeyArchiveStorage>(preferencesFile), nullptr, "");
    migrated.read();
    auto dictionary = migrated.preferences();
    // The default of -1 turns a missing version into an ordinary mismatch that prints the
    // dictionary.
    EXPECT_EQ(dictionary.value("version", -1), 2) << dictionary.dump();
    ASSERT_TRUE(dictionary.contains("collaborationSettings")) << dictionary.dump();
    // Compared as a whole: the old application-wide keys must be gone from the top level, and the
    // seeded drive's account must be the only entry.
    EXPECT_EQ(dictionary["collaborationSettings"],
              (nlohmann::json{{"7@acme.orvane.test", {{"collaborationEnabled", true}, {"collaborationOptions", options}}}}))
        << world.applicationOutput();
}
