// A stand-in for the file-system daemon in tests: it reads the launch arguments, connects to the
// application's IPC server, asks for its drive with "drives_details" and then plays the daemon's side of
// the status reports. It mounts nothing. The mode comes from $ORVANE_FAKE_DAEMON_MODE:
//   normal      reports status 0, then on the unmount request for its drive reports 2 and exits 0
//   exit-early  exits with status 3 right after "drives_details", reporting nothing
//   hang        never reports; waits (bounded) until it is stopped
//   mount-fail  reports status 1 and then waits like hang
//   busy        like normal, but answers the unmount request with status 3
// $ORVANE_FAKE_DAEMON_DIR, when set, receives "<driveId>.pid" and "<driveId>.details.json", and holds the
// drive's lock file "<driveId>.lock", which the daemon takes (waiting at most 3 s) before anything else, as
// the real one does; it exits with status 4 when another process keeps it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/LaunchContext/DKDriveLaunchArguments.h"
#include "Platform/Process/ProcessLockFile.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kLongestLife = 60s;  // a forgotten fake daemon ends by itself
std::atomic<bool> g_stop{false};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool unmountRequested = false;
};

class NotificationDelegate : public OrvaneDriveClientDelegate {
public:
    NotificationDelegate(State& state, std::string driveName) : m_state(state), m_driveName(std::move(driveName)) {}
    void orvaneDriveClientDidReceiveNotification(OrvaneDriveClient&,
                                                 const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override
    {
        const auto& params = notification->params();
        if (notification->name().value_or("") != "filesystem_info" || !params.is_object() ||
            params.value("name", "") != "unmount" || params.value("driveName", "") != m_driveName)
            return;
        std::lock_guard lock(m_state.mutex);
        m_state.unmountRequested = true;
        m_state.changed.notify_all();
    }

private:
    State& m_state;
    std::string m_driveName;
};

std::optional<nlohmann::json> callAndWait(OrvaneDriveClient& client, const std::string& method, nlohmann::json params)
{
    // Shared with the callbacks, which may come after a time-out.
    struct Call {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<nlohmann::json> reply;
        bool finished = false;
    };
    auto call = std::make_shared<Call>();
    client.callMethod(
        method, params,
        [call](const nlohmann::json& result) {
            std::lock_guard lock(call->mutex);
            call->reply = result;
            call->finished = true;
            call->done.notify_all();
        },
        [call](const Error&) {
            std::lock_guard lock(call->mutex);
            call->finished = true;
            call->done.notify_all();
        });
    std::unique_lock lock(call->mutex);
    call->done.wait_for(lock, 20s, [&] { return call->finished; });
    return call->reply;
}

void reportStatus(OrvaneDriveClient& client, int status, const nlohmann::json& drive)
{
    (void)callAndWait(client, "filesystem_status",
                      {{"status", status},
                       {"driveUUID", drive.value("driveId", "")},
                       {"driveName", drive.value("driveName", "")},
                       {"username", drive.value("username", "")},
                       {"domain", drive.value("domainURL", "")},
                       {"domainName", ""},
                       {"clientId", drive.value("deviceId", "")},
                       {"userId", ""},
                       {"workgroupId", ""}});
}

void waitUntilStopped()
{
    auto deadline = std::chrono::steady_clock::now() + kLongestLife;
    while (!g_stop && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);  // waits for a signal, bounded
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGTERM, [](int) { g_stop = true; });
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto launch = DKDriveLaunchArguments::launchArguments(arguments);
    if (!launch)
        return 64;
    const char* modeText = std::getenv("ORVANE_FAKE_DAEMON_MODE");
    std::string mode = modeText ? modeText : "normal";
    const char* folderText = std::getenv("ORVANE_FAKE_DAEMON_DIR");
    std::filesystem::path folder = folderText ? folderText : "";
    std::unique_ptr<ProcessLockFile> lock;
    if (!folder.empty()) {
        auto taken = ProcessLockFile::acquire(folder / (launch->driveId + ".lock"), std::chrono::seconds(3));
        if (!taken)
            return 4;
        lock = std::move(*taken);
        std::ofstream(folder / (launch->driveId + ".pid")) << ::getpid();
        std::ofstream(folder / (launch->driveId + ".arguments")) << nlohmann::json(arguments).dump();
    }
    if (mode == "hang") {
        waitUntilStopped();
        return 0;
    }

    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
        launch->serverAPIEndpoint, launch->serverNotificationsEndpoint, DKIPCTransportConfiguration::client));
    if (!client->connect())
        return 65;
    auto details = callAndWait(*client, "drives_details", {{"driveId", launch->driveId}});
    if (!details || !details->is_object() || !details->contains("drive"))
        return 66;  // no drive for us: the daemon stops
    if (!folder.empty())
        std::ofstream(folder / (launch->driveId + ".details.json")) << details->dump();
    auto drive = (*details)["drive"];
    if (mode == "exit-early")
        return 3;

    State state;
    auto delegate = std::make_shared<NotificationDelegate>(state, drive.value("driveName", ""));
    client->setDelegate(delegate);
    if (mode == "mount-fail") {
        reportStatus(*client, 1, drive);
        waitUntilStopped();
        return 0;
    }
    reportStatus(*client, 0, drive);
    auto deadline = std::chrono::steady_clock::now() + kLongestLife;
    while (!g_stop && std::chrono::steady_clock::now() < deadline) {
        std::unique_lock lock(state.mutex);
        if (state.changed.wait_for(lock, 50ms, [&] { return state.unmountRequested; })) {
            state.unmountRequested = false;
            lock.unlock();
            if (mode == "busy") {
                reportStatus(*client, 3, drive);
                continue;
            }
            reportStatus(*client, 2, drive);
            client->close();
            return 0;
        }
    }
    return 0;
}
