// The home tab's recent files with real processes: the fake cloud, OrvaneConnect, the real OrvaneDriveFS
// and its FUSE mount. A file read through the mount comes back from the cloud's recently-accessed-files
// answer, a file written through it is listed once its upload ends (not while the cloud holds it), newest
// first, each file once. The list is asked of the application's recents provider in its process, over
// the command-line tool's channel ("cli_list_recently_uploaded").
#include <future>

#include <gtest/gtest.h>

#include "CLI/Comunication/OrvaneDriveClientBuilder.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr auto kCallTimeout = std::chrono::seconds(60);

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class RecentsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Documents");
        std::ofstream(world.cloudFolder() / "Documents" / "Plan.txt") << "Quarterly plan";
        std::ofstream(world.cloudFolder() / "Documents" / "Untouched.txt") << "never read";
        ASSERT_TRUE(world.startCloud());
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.addDrive(kLabel));
        ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
        IPCLocations locations{world.supportFolder(), world.supportFolder(), world.root() / "run" / "orvane"};
        m_client = OrvaneDriveClientBuilder(locations, {"recents-test"}).build();
        auto connected = m_client->connect();
        ASSERT_TRUE(connected) << connected.error().description();
    }

    void TearDown() override
    {
        if (m_client)
            m_client->close();
        if (HasFailure()) {
            world.printLogsEnd(60000);
        }
    }

    // The recent files the application lists for the drive, newest first (their paths), or the error.
    std::vector<std::string> recents()
    {
        auto promise = std::make_shared<std::promise<nlohmann::json>>();
        auto answer = promise->get_future();
        m_client->call(
            "cli_list_recently_uploaded", {{"driveName", kLabel}},
            [promise](const nlohmann::json& reply) { promise->set_value(reply); },
            [promise](const Error& error) { promise->set_value({{"error", error.description()}}); });
        if (answer.wait_for(kCallTimeout) != std::future_status::ready)
            return {"<no answer>"};
        auto reply = answer.get();
        m_lastReply = reply.dump();
        std::vector<std::string> paths;
        if (!reply.contains("payload") || !reply["payload"].is_array())
            return {"<" + reply.dump() + ">"};
        for (const auto& entry : reply["payload"])
            paths.push_back(entry.value("path", std::string()));
        return paths;
    }

    fs::path mount() const { return world.mountPoint(kLabel); }

    RealDaemonWorld world;
    std::shared_ptr<OrvaneDriveClientProxy> m_client;
    std::string m_lastReply;
};

}  // namespace

TEST_F(RecentsEndToEnd, ReadAndWrittenFilesFillTheRecentFilesNewestFirst)
{
    // A read through the mount reaches the cloud, which lists the file as accessed.
    ASSERT_EQ(readFile(mount() / "Documents" / "Plan.txt"), "Quarterly plan");
    const std::vector<std::string> readOnly = {"/Documents/Plan.txt"};
    EXPECT_TRUE(eventually([&] { return recents() == readOnly; })) << "the application lists: " << m_lastReply;

    // A write through the mount is an upload; while the cloud holds it the file is in transfer, not
    // among the recent files.
    world.cloud().addFault({.method = "POST", .path = "/api/v1/fs-content/Documents/New report.txt", .times = 1, .hold = true});
    {
        std::ofstream file(mount() / "Documents" / "New report.txt", std::ios::binary | std::ios::trunc);
        file << "written through the mount";
    }
    ASSERT_TRUE(world.cloud().waitForHeldRequests(1, kRealProcessTimeout)) << "the upload did not reach the cloud";
    EXPECT_EQ(recents(), readOnly) << "a file in transfer is listed among the recent files";
    world.cloud().releaseHeldRequests();

    // Once uploaded it heads the list: newest first, each file once.
    const std::vector<std::string> both = {"/Documents/New report.txt", "/Documents/Plan.txt"};
    EXPECT_TRUE(eventually([&] { return recents() == both; })) << "the application lists: " << m_lastReply;
}
