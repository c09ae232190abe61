// OrvaneConnect as a real child process in a temporary home: it starts, writes its ports file, answers
// calls over IPC (the application's default handler and the command-line service), and ends cleanly on
// SIGTERM with its sockets gone and no process of its group left.
// It starts as an installation that was launched before: a first launch ends in its language restart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Common/Constants/OVCliCommand.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"

using namespace orvane_test;

TEST(OrvaneConnectProcess, StartsAnswersOverIPCAndEndsCleanlyOnSigterm)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();  // no language restart: this is not the first launch
    // As an older version left it: readable by every local user.
    for (const auto& [path, mode] : {std::pair{world.root() / "data", 0755}, std::pair{world.supportFolder(), 0755},
                                     std::pair{world.supportFolder() / "clientid.plist", 0644}})
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0) << path;
    ASSERT_TRUE(world.startApplication());

    auto supportFolder = world.supportFolder();
    auto ports = world.waitForPorts();
    ASSERT_TRUE(ports) << world.applicationOutput();
    std::string api = (*ports)["api"];
    std::string notify = (*ports)["notifications"];
    EXPECT_TRUE(api.starts_with("ipc://" + (world.root() / "run" / "orvane").string())) << api;

    {
        auto client = SyncIPCClient::connect(api, notify);
        ASSERT_TRUE(client);
        auto status = client->call("connection_status");
        ASSERT_TRUE(status);
        ASSERT_TRUE(status->succeeded) << status->failureMessage;
        EXPECT_TRUE(status->document["offlineDriveIds"].is_array()) << status->document;
        EXPECT_TRUE(status->document.contains("interfaceEnabled"));

        auto version = client->call(OVCliCommand::showAppVersion);
        ASSERT_TRUE(version && version->succeeded);
        EXPECT_FALSE(version->document.value("version", "").empty()) << version->document;

        // The drives are wired: an installation without drives lists none.
        auto drives = client->call(OVCliCommand::listDrives);
        ASSERT_TRUE(drives);
        EXPECT_TRUE(drives->succeeded) << drives->document;
        EXPECT_EQ(drives->document.value("payload", nlohmann::json()), nlohmann::json::array()) << drives->document;
    }
    EXPECT_TRUE(std::filesystem::exists(supportFolder / "Private" / "Storage" / "Drives.db"));
    // The installation was seeded as an older version left it (folders 0755, files 0644): the
    // application-support folder and what is in it are the user's alone now, and what it made is so too.
    auto mode = [](const std::filesystem::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    const std::pair<std::filesystem::path, mode_t> privateItems[] = {
        {world.root() / "data", 0700},
        {supportFolder, 0700},
        {supportFolder / "clientid.plist", 0600},
        {supportFolder / "Logs", 0700},
        {supportFolder / "Private" / "Storage", 0700},
        {supportFolder / "Private" / "Storage" / "Drives.db", 0600},
        {supportFolder / "ipcPorts.json", 0600},
    };
    for (const auto& [path, expected] : privateItems)
        EXPECT_EQ(mode(path), expected) << path;
    // The command-line tool is linked into the user's ~/.local/bin.
    EXPECT_TRUE(std::filesystem::is_symlink(world.homeFolder() / ".local" / "bin" / "orvanecli"));

    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    auto status = world.application.waitForExit(kProcessTimeout);
    ASSERT_TRUE(status) << "did not end on SIGTERM\n" << world.applicationOutput();
    EXPECT_EQ(*status, 0) << world.applicationOutput();
    EXPECT_EQ(::kill(-world.application.pid(), 0), -1) << "a process of its group is still running";

    // The sockets are gone with the process.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(world.root() / "run" / "orvane", error))
        ADD_FAILURE() << "left behind: " << entry.path();
    EXPECT_TRUE(std::filesystem::exists(supportFolder / "Logs")) << world.applicationOutput();
}

// A drive store that cannot be opened ends the application during its launch, once the reason is logged:
// no lifecycle handler exists yet, so nothing waits for drives.
TEST(OrvaneConnectProcess, EndsDuringTheLaunchWhenTheDriveDatabaseCannotBeOpened)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    // A folder where the database file belongs: the store cannot open it.
    std::filesystem::create_directories(world.supportFolder() / "Private" / "Storage" / "Drives.db" / "in-the-way");
    ASSERT_TRUE(world.startApplication());
    auto status = world.application.waitForExit(kProcessTimeout);
    ASSERT_TRUE(status) << "the application went on without its drive store\n" << world.applicationOutput();
    EXPECT_EQ(*status, 0) << world.applicationOutput();
    std::string logs;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(world.supportFolder() / "Logs", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error))
            logs += readAll(it->path());
    EXPECT_NE((logs + world.applicationOutput()).find("Could not open drive database"), std::string::npos) << logs;
}

// The build's application started in a fresh home, as the demo starts it: the start's repairs name this
// build's programs where the build has them (the tool's link in ~/.local/bin, the uninstaller's link in the
// support folder), and the file manager's module is found in the folder the demo's nautilus loads it from.
TEST(OrvaneConnectProcess, AStartOfTheBuildNamesTheBuildsProgramsAndFindsItsFileManagerModule)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    world.setEnvironment("ORVANE_NAUTILUS_EXTENSION_DIR", std::filesystem::path(ORVANE_FINDER_MODULE_PATH).parent_path().string());
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForPorts()) << world.applicationOutput();
    const auto toolLink = world.homeFolder() / ".local" / "bin" / "orvanecli";
    const auto uninstallerLink = world.supportFolder() / "OrvaneConnect Uninstaller";
    auto logs = [&] {
        std::string text;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(world.supportFolder() / "Logs", error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file(error))
                text += readAll(it->path());
        return text;
    };
    const std::string found = "activating OrvaneFinderSync extension successful.";
    EXPECT_TRUE(waitFor([&] { return logs().find(found) != std::string::npos; }, kProcessTimeout))
        << logs().substr(logs().size() > 4000 ? logs().size() - 4000 : 0);
    EXPECT_EQ(logs().find("activating OrvaneFinderSync extension failed."), std::string::npos);
    ASSERT_TRUE(std::filesystem::is_symlink(toolLink));
    EXPECT_EQ(std::filesystem::read_symlink(toolLink), std::filesystem::path(ORVANECLI_PATH));
#ifdef ORVANE_UNINSTALLER_PATH
    EXPECT_TRUE(waitFor([&] { return std::filesystem::is_symlink(uninstallerLink); }, kProcessTimeout));
    EXPECT_EQ(std::filesystem::read_symlink(uninstallerLink), std::filesystem::path(ORVANE_UNINSTALLER_PATH));
#endif
    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    EXPECT_TRUE(world.application.waitForExit(kProcessTimeout)) << world.applicationOutput();
}
