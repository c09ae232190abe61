// One server process and two client processes over the real channel: routing by prefix, a notification
// that both clients receive, and a client killed in the middle of a call.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kTimeout = 15s;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::optional<std::string> call(ChildProcess& client, const std::string& method, const std::string& params = "{}")
{
    client.writeLine("call " + method + " " + params);
    return client.waitForLine(
        [&](const std::string& line) { return line.rfind("ok " + method + " ", 0) == 0 || line.rfind("fail " + method + " ", 0) == 0; },
        kTimeout);
}

bool waitForFile(const std::filesystem::path& path)
{
    return waitFor([&] { return std::filesystem::exists(path); }, kTimeout);
}

}  // namespace

TEST(IPCMultiProcess, ServerRoutesCallsPublishesToBothClientsAndSurvivesAKilledClient)
{
    TemporaryFolder folder;
    ChildProcess server(IPC_TEST_SERVER_PATH, {folder.path().string()});
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.waitForLineStartingWith("ready", kTimeout)) << "server did not start";
    // The server binds its sockets before it publishes their names.
    std::ifstream portsFile(folder.path() / "ipcPorts.json");
    auto ports = nlohmann::json::parse(portsFile, nullptr, false);
    ASSERT_TRUE(ports.is_object());
    EXPECT_TRUE(ports["api"].get<std::string>().starts_with("ipc://"));

    ChildProcess first(IPC_TEST_CLIENT_PATH, {folder.path().string()});
    ChildProcess second(IPC_TEST_CLIENT_PATH, {folder.path().string()});
    ASSERT_TRUE(first.waitForLineStartingWith("ready", kTimeout));
    ASSERT_TRUE(second.waitForLineStartingWith("ready", kTimeout));

    // Routing by prefix, and the default delegate for names without one.
    auto drives = call(first, "drives_details");
    ASSERT_TRUE(drives);
    EXPECT_TRUE(contains(*drives, "\"service\":\"drives\"")) << *drives;
    auto upload = call(second, "uploadWithoutSeparator");
    ASSERT_TRUE(upload);
    EXPECT_TRUE(contains(*upload, "\"service\":\"upload\"")) << *upload;
    auto status = call(second, "connection_status");
    ASSERT_TRUE(status);
    EXPECT_TRUE(contains(*status, "\"offlineDriveIds\":[\"drive-1\"]")) << *status;
    auto unknown = call(first, "no_such_call");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->starts_with("fail ")) << *unknown;

    // A subscriber joins in the background: probe until both see a notification, then send the real one.
    bool bothJoined = false;
    for (int attempt = 0; attempt < 100 && !bothJoined; ++attempt) {
        ASSERT_TRUE(call(first, "drives_publish", R"({"name":"probe"})"));
        bool firstSaw = first.waitForLineSeenOrComing("notification probe", 100ms).has_value();
        bool secondSaw = second.waitForLineSeenOrComing("notification probe", 100ms).has_value();
        bothJoined = firstSaw && secondSaw;
    }
    ASSERT_TRUE(bothJoined);
    ASSERT_TRUE(call(second, "drives_publish", R"({"name":"drives_tokenChanged","params":{"driveId":"d1"}})"));
    EXPECT_TRUE(first.waitForLineSeenOrComing("notification drives_tokenChanged {\"driveId\":\"d1\"}", kTimeout));
    EXPECT_TRUE(second.waitForLineSeenOrComing("notification drives_tokenChanged {\"driveId\":\"d1\"}", kTimeout));

    // A client killed while the server works on its call: the reply has nowhere to go, the server goes on.
    first.writeLine("call upload_hold {}");
    ASSERT_TRUE(waitForFile(folder.path() / "holding"));
    first.kill(SIGKILL);
    std::ofstream(folder.path() / "release") << "go";
    auto after = call(second, "drives_after_kill");
    ASSERT_TRUE(after);
    EXPECT_TRUE(contains(*after, "\"service\":\"drives\"")) << *after;
    EXPECT_TRUE(server.isRunning());

    server.closeInput();
    EXPECT_EQ(server.waitForExit(kTimeout), 0);
}
