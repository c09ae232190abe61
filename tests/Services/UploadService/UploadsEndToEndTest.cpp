// Uploads of a mounted drive as the command-line service sees them, with real processes: the fake cloud,
// OrvaneConnect, the real OrvaneDriveFS and its FUSE mount, and a test IPC client where the tool has no
// command. An upload the cloud refuses is listed as skipped with its reason text; retried once the cloud
// takes it, it arrives; cancelled, it lands in the desktop's cancelled-uploads folder under the drive's
// label; an upload the cloud holds shows in the drive's file progresses.
#include <gtest/gtest.h>

#include <fstream>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file << content;
    file.close();
    return static_cast<bool>(file);
}

class UploadsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Documents");
        ASSERT_TRUE(writeFile(world.cloudFolder() / "Documents" / "Plan.txt", "plan"));
        ASSERT_TRUE(world.startCloud());
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.addDrive(kLabel));
        ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
        std::ifstream stream(world.supportFolder() / "ipcPorts.json");
        auto ports = nlohmann::json::parse(stream, nullptr, false);
        ASSERT_TRUE(ports.is_object());
        client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
            ports.value("api", ""), ports.value("notifications", ""), DKIPCTransportConfiguration::client));
        ASSERT_TRUE(client->connect());
    }
    void TearDown() override
    {
        if (HasFailure()) {
            auto logs = world.logs();
            std::cerr << "--- logs (end) ---\n" << (logs.size() > 40000 ? logs.substr(logs.size() - 40000) : logs) << "\n";
        }
        if (client)
            client->close();
    }
    // The reply object; an empty object when the call failed or timed out (a slow moment is asked again).
    nlohmann::json call(const std::string& method, const nlohmann::json& params)
    {
        auto reply = callAndWait(*client, method, params);
        return reply && reply->is_object() ? *reply : nlohmann::json::object();
    }
    nlohmann::json skipped() { return call("cli_list_skipped_files", {{"driveName", kLabel}}).value("payload", nlohmann::json()); }
    bool lists(const std::string& path)
    {
        auto payload = skipped();
        if (payload.is_array())
            for (const auto& entry : payload)
                if (entry.dump().find(path) != std::string::npos)
                    return true;
        return false;
    }

    RealDaemonWorld world;
    std::shared_ptr<OrvaneDriveClient> client;
};

}  // namespace

TEST_F(UploadsEndToEnd, ARefusedUploadIsListedRetriedOrCancelledToTheDesktop)
{
    fakecloud::Fault refusal;
    refusal.method = "POST";
    refusal.path = "/api/v1/fs-content/Documents/*";
    refusal.status = 403;
    world.cloud().addFault(refusal);
    const fs::path documents = world.mountPoint(kLabel) / "Documents";
    ASSERT_TRUE(writeFile(documents / "Report.txt", "the report"));
    ASSERT_TRUE(writeFile(documents / "Draft.txt", "a draft"));
    ASSERT_TRUE(eventually([&] { return lists("/Documents/Report.txt") && lists("/Documents/Draft.txt"); }))
        << call("cli_list_skipped_files", {{"driveName", kLabel}}).dump();
    // Each with the reason text of what the daemon reported (a bare 403 is an unrecognised refusal).
    for (const auto& entry : skipped()) {
        EXPECT_EQ(entry.value("origin", ""), "online") << entry.dump();
        EXPECT_EQ(entry.value("driveName", ""), kLabel) << entry.dump();
        EXPECT_EQ(entry.value("reason", ""), "Unknown reason") << entry.dump();
    }

    // Retried once the cloud takes it, the report arrives and leaves the list.
    world.cloud().clearFaults();
    auto retried = call("cli_retry_skipped_files", {{"driveName", kLabel}, {"path", "/Documents/Report.txt"}});
    EXPECT_EQ(retried.value("status", ""), "Successfully run retry upload for files") << retried.dump();
    ASSERT_TRUE(eventually([&] { return readFile(world.cloudFolder() / "Documents" / "Report.txt") == "the report"; }));
    EXPECT_TRUE(eventually([&] { return !lists("/Documents/Report.txt"); }));

    // Cancelled, the draft lands on the desktop under the drive's label, and the cloud never gets it.
    auto ignored = call("cli_ignore_skipped_files", {{"driveName", kLabel}, {"path", "/Documents/Draft.txt"}});
    EXPECT_EQ(ignored.value("status", ""), "Successfully moved files") << ignored.dump();
    auto landed = world.root() / "home" / "Desktop" / "Orvane Cancelled Uploads" / kLabel / "Documents" / "Draft.txt";
    EXPECT_EQ(readFile(landed), "a draft");
    EXPECT_TRUE(eventually([&] { return !lists("/Documents/Draft.txt"); }));
    EXPECT_FALSE(fs::exists(world.cloudFolder() / "Documents" / "Draft.txt"));
}

TEST_F(UploadsEndToEnd, AHeldUploadShowsInTheDrivesFileProgresses)
{
    fakecloud::Fault hold;
    hold.method = "POST";
    hold.path = "/api/v1/fs-content/Documents/Held.txt";
    hold.hold = true;
    world.cloud().addFault(hold);
    ASSERT_TRUE(writeFile(world.mountPoint(kLabel) / "Documents" / "Held.txt", "held"));
    nlohmann::json progresses;
    ASSERT_TRUE(eventually([&] {
        progresses = call("cli_list_file_progresses", {{"driveName", kLabel}});
        return progresses.dump().find("/Documents/Held.txt") != std::string::npos;
    })) << progresses.dump();
    world.cloud().clearFaults();
    world.cloud().releaseHeldRequests();
    EXPECT_TRUE(eventually([&] { return readFile(world.cloudFolder() / "Documents" / "Held.txt") == "held"; }));
}
