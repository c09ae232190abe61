// Skipped uploads stay where the user put them, with the real daemon and a real mount: a file the drive's
// upload rules keep from the cloud (an excluded type, a file above the largest size) is listed in its
// folder and reads as written, before the drive's daemon is started again and after it, as the upload
// engine hands its stored skips back to the daemon at every start.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr int kMaxFileSizeMiB = 1;

struct SkippedFile {
    const char* name;
    std::string contents;
};

const std::vector<SkippedFile>& skippedFiles()
{
    static const std::vector<SkippedFile> files = {
        {"Mailbox.pst", "mail archive\n"},                                       // an excluded type
        {"Big.bin", std::string(kMaxFileSizeMiB * 1024 * 1024 + 4096, 'b')},   // above the largest size
    };
    return files;
}

bool writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    file.close();
    return !file.fail();
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

class SkippedUploadListingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Photos");
        std::ofstream(world.cloudFolder() / "Photos" / "Large.bin") << "in the cloud";
        ASSERT_TRUE(world.startCloud());
        auto configuration = fakecloud::FakeCloud::demoCloudConfiguration();
        configuration["excludedExtensions"] = {"pst"};
        configuration["maxFileSize"] = kMaxFileSizeMiB;
        world.cloud().setCloudConfiguration(configuration);
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
    }

    void TearDown() override
    {
        if (HasFailure()) {
            world.printLogsEnd(40000);
        }
    }

    // The paths of the drive's skipped files as the application lists them to the command-line service
    // (none when the call fails).
    std::optional<std::set<std::string>> listedSkips()
    {
        std::ifstream stream(world.supportFolder() / "ipcPorts.json");
        auto ports = nlohmann::json::parse(stream, nullptr, false);
        if (!ports.is_object())
            return std::nullopt;
        auto client = SyncIPCClient::connect(ports.value("api", ""), ports.value("notifications", ""));
        auto answer = client ? client->call("cli_list_skipped_files", {{"driveName", kLabel}}) : std::nullopt;
        if (!answer || !answer->succeeded || !answer->document.contains("payload") || !answer->document["payload"].is_array())
            return std::nullopt;
        std::set<std::string> paths;
        for (const auto& skip : answer->document["payload"])
            if (skip.is_object())
                paths.insert(skip.value("path", ""));
        return paths;
    }
    bool everyFileListedAsSkipped()
    {
        auto skips = listedSkips();
        if (!skips)
            return false;
        for (const auto& file : skippedFiles())
            if (!skips->contains(std::string("/Photos/") + file.name))
                return false;
        return true;
    }

    // Whether the folder lists every skipped file and each reads as it was written.
    testing::AssertionResult listsEverySkippedFile(const fs::path& folder)
    {
        auto names = namesIn(folder);
        for (const auto& file : skippedFiles()) {
            if (!names.contains(file.name))
                return testing::AssertionFailure() << folder << " does not list " << file.name;
            if (readAll(folder / file.name) != file.contents)
                return testing::AssertionFailure() << (folder / file.name) << " does not read as written";
        }
        return testing::AssertionSuccess();
    }

    RealDaemonWorld world;
};

}  // namespace

TEST_F(SkippedUploadListingEndToEnd, SkippedFilesStayListedInTheirFolderWhenTheDriveStartsAgain)
{
    const fs::path photos = world.mountPoint(kLabel) / "Photos";
    for (const auto& file : skippedFiles())
        ASSERT_TRUE(writeFile(photos / file.name, file.contents)) << file.name;
    // Both are refused by the rules (the application lists them as skipped) and never reach the cloud.
    ASSERT_TRUE(eventually([&] { return everyFileListedAsSkipped(); }, kRealProcessTimeout)) << "the files were not skipped";
    for (const auto& file : skippedFiles())
        EXPECT_FALSE(fs::exists(world.cloudFolder() / "Photos" / file.name)) << file.name;
    EXPECT_TRUE(listsEverySkippedFile(photos));

    // The application and with it the drive's daemon start again: the folder lists the cloud's file and
    // the skipped ones, as before.
    ASSERT_EQ(world.quitApplication(), 0);
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive again";
    // Once the restarted application knows the skips again, the engine has handed them to the daemon.
    ASSERT_TRUE(eventually([&] { return everyFileListedAsSkipped(); }, kRealProcessTimeout)) << "the skips were not listed again";
    EXPECT_TRUE(eventually([&] { return namesIn(photos).contains("Large.bin"); })) << "the folder was never listed";
    EXPECT_TRUE(listsEverySkippedFile(photos));
    for (const auto& file : skippedFiles())
        EXPECT_FALSE(fs::exists(world.cloudFolder() / "Photos" / file.name)) << file.name;
    EXPECT_EQ(world.quitApplication(), 0);
}
