// The running daemon program answers the application's networking notifications: an add-on command sends
// the drive's item to the add-on's server (the fake cloud stands in for it, on this machine), an address
// that is not allowed gets nothing, and a host to switch to is taken by the cloud-only networking, which
// stays with the cloud.
#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

using namespace daemonprocess;

namespace {

class DaemonNetworkingProcessTest : public DaemonProcessFixture {
protected:
    std::vector<fakecloud::RecordedRequest> addonRequests() const
    {
        std::vector<fakecloud::RecordedRequest> found;
        for (auto& request : m_cloud->requests())
            if (request.path == "/addon/identify")
                found.push_back(request);
        return found;
    }
};

TEST_F(DaemonNetworkingProcessTest, AddOnCommandsAndHostSwitchesReachTheRunningDaemon)
{
    startAndWaitForMount();
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(m_application->publish("addon_identification", {{"driveId", kDriveId},
                                                                 {"path", "/Docs/a.txt"},
                                                                 {"url", "https://addons.example.net/addon/identify"}}));
    ASSERT_TRUE(m_application->publish("addon_start_collaboration", {{"driveId", kDriveId},
                                                                      {"path", "/Docs/b.txt"},
                                                                      {"url", m_cloud->baseURL() + "/addon/identify"}}));
    ASSERT_TRUE(eventually([&] { return !addonRequests().empty(); })) << lastLines(allLogs(), 40);
    auto requests = addonRequests();
    ASSERT_EQ(requests.size(), 1u);  // notifications are handled in order: the refused one came first
    auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["path"], "/Docs/b.txt");
    EXPECT_FALSE(body["entry_id"].get<std::string>().empty());
    EXPECT_FALSE(requests[0].header("Authorization"));  // the drive's token stays with the service
    EXPECT_NE(allLogs().find("Add-on address refused"), std::string::npos);

    ASSERT_TRUE(m_application->publish("drives_change_host", {{"driveId", kDriveId}, {"host", "10.0.0.5"}}));
    ASSERT_TRUE(eventually([&] { return allLogs().find("no appliance to connect to") != std::string::npos; }));
    EXPECT_EQ(allLogs().find("Cannot follow the network interfaces"), std::string::npos);

    // Still serving through the cloud.
    EXPECT_EQ(readFile(mountPath() / "Docs" / "a.txt"), "hello world");
}

}  // namespace
