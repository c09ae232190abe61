// Test program standing in for the application on the command-line channel. Built as "OrvaneConnect",
// so the tool's running-application check finds it. It makes its endpoints from the environment (the
// test's temporary data and runtime folders), starts the IPC server, writes the ports files and prints
// "ready"; it ends when its standard input closes. Its "cli" service answers like the application:
// drives (list, add, remove, connect with status notifications), proxy, bandwidth, a few modes. Every
// call is appended as one JSON line to "calls.jsonl" in the data folder, so tests can see what was sent.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"

using json = nlohmann::json;

namespace {

// The password the fake accepts for a silent drive addition.
constexpr const char* kAcceptedPassword = "s3cret";
// The time a long drive operation takes here; long enough for the tool's subscription to be in place.
constexpr auto kOperationTime = std::chrono::milliseconds(300);

class FakeCommandLineService : public OrvaneDriveServerDelegate {
public:
    FakeCommandLineService(std::filesystem::path dataFolder, std::weak_ptr<OrvaneDriveServer> server)
        : m_dataFolder(std::move(dataFolder)), m_server(std::move(server))
    {
        m_drives.push_back({{"label", "Work"},
                            {"domainUrl", "https://work.example.com"},
                            {"username", "ann"},
                            {"mountPoint", "/home/ann/Orvane/Work"},
                            {"status", "Connected"}});
    }

    ~FakeCommandLineService() override
    {
        for (auto& worker : m_workers)
            worker.join();
    }

    std::optional<json> didReceiveCall(const std::string& method, const json& params, std::optional<Error>&) override
    {
        record(method, params);
        std::lock_guard lock(m_mutex);
        const std::string label = params.value("driveName", std::string());
        const std::string identifier = params.value("commandIdentifier", std::string());
        if (method == "cli_list_drives")
            return json{{"payload", m_drives}};
        if (method == "cli_add_drive") {
            json drive{{"label", label},
                       {"domainUrl", params.value("domainUrl", "")},
                       {"username", params.value("username", "")},
                       {"status", "Connected"}};
            bool accepted = params.value("password", std::string()) == kAcceptedPassword;
            if (accepted)
                m_drives.push_back(drive);
            publishLater("cli_drive_addition_status", identifier,
                         accepted ? json{{"payload", drive}} : json{{"error", "Invalid credentials"}});
            return json{{"status", "Command queued"}};
        }
        if (method == "cli_remove_drive") {
            auto found = findDrive(label);
            if (found == m_drives.end())
                return json{{"error", "Drive not found"}};
            m_drives.erase(found);
            publishLater("cli_drive_removal_status", identifier, json{{"status", "Drive removed"}});
            return json{{"status", "Command queued"}};
        }
        if (method == "cli_connect_drive") {
            if (findDrive(label) == m_drives.end())
                return json{{"error", "Drive not found"}};
            publishLater("cli_drive_connection_status", identifier, json{{"status", "Connected"}});
            return json{{"status", "Command queued"}};
        }
        if (method == "cli_show_proxy")
            return json{{"payload", m_proxy}};
        if (method == "cli_set_proxy") {
            m_proxy = {{"address", params.value("address", "")},
                       {"port", params.value("port", 0)},
                       {"proxyMode", params.value("proxyMode", m_proxy.value("proxyMode", "disabled"))},
                       {"username", params.value("username", "")}};
            return json{{"status", "Proxy settings updated"}};
        }
        if (method == "cli_enable_proxy") {
            bool enable = params.value("enable", false);
            m_proxy["proxyMode"] = enable ? "enabled" : "disabled";
            return json{{"status", enable ? "Proxy enabled" : "Proxy disabled"}};
        }
        if (method == "cli_set_max_bandwidth") {
            for (const char* key : {"maxUploadKBps", "maxDownloadKBps"}) {
                int64_t value = params.value(key, int64_t(-1));
                if (value != 0 && value != -1 && value < 25)
                    return json{{"error", std::string("Incorrect value for ") + key}};
            }
            m_bandwidth = {{"maxUploadKBps", params.value("maxUploadKBps", -1)},
                           {"maxDownloadKBps", params.value("maxDownloadKBps", -1)}};
            return json{{"status", "Bandwidth throttling applied"}};
        }
        if (method == "cli_show_max_bandwidth")
            return json{{"payload", m_bandwidth}};
        if (method == "cli_show_logs_mode")
            return json{{"mode", "info"}};
        // A broken answer on purpose: the mode is not text.
        if (method == "cli_show_auto_launch_mode")
            return json{{"mode", 1}};
        if (method == "cli_show_double_click_collaboration")
            return json{{"enable", false}};
        if (method == "cli_add_connected_folder" || method == "cli_remove_connected_folder")
            return json{{"status", "Command queued"}};
        return json{{"error", "Unknown command"}};
    }

private:
    std::vector<json>::iterator findDrive(const std::string& label)
    {
        return std::find_if(m_drives.begin(), m_drives.end(),
                            [&](const json& drive) { return drive.value("label", "") == label; });
    }

    // Publishes, after the operation's time, a status for another caller first and then the caller's.
    void publishLater(const std::string& name, const std::string& identifier, json params)
    {
        m_workers.emplace_back([server = m_server, name, identifier, params]() mutable {
            std::this_thread::sleep_for(kOperationTime);  // the work the operation stands for
            auto target = server.lock();
            if (!target)
                return;
            target->publishNotification(DKIPCTransportGenericNotification(
                name, json{{"commandIdentifier", "00000000-0000-0000-0000-000000000000"}, {"status", "Other call"}}));
            params["commandIdentifier"] = identifier;
            target->publishNotification(DKIPCTransportGenericNotification(name, params));
        });
    }

    void record(const std::string& method, const json& params)
    {
        std::ofstream calls(m_dataFolder / "calls.jsonl", std::ios::app);
        calls << json{{"method", method}, {"params", params}}.dump() << "\n";
    }

    const std::filesystem::path m_dataFolder;
    const std::weak_ptr<OrvaneDriveServer> m_server;
    std::mutex m_mutex;
    std::vector<json> m_drives;
    json m_proxy = {{"address", ""}, {"port", 0}, {"proxyMode", "disabled"}, {"username", ""}};
    json m_bandwidth = {{"maxUploadKBps", -1}, {"maxDownloadKBps", -1}};
    std::vector<std::thread> m_workers;
};

}  // namespace

int main()
{
    const char* data = std::getenv("ORVANE_DATA_HOME");
    if (!data)
        return 2;
    auto configuration = std::make_shared<OrvaneDriveIPCConfiguration>(std::make_shared<DKFreePortDiscovery>(),
                                                                       IPCLocations::fromEnvironment(), nullptr);
    auto api = configuration->orvaneDriveServerAPIEndpoint();
    auto notifications = configuration->orvaneDriveServerNotificationsEndpoint();
    if (!api || !notifications)
        return 3;
    auto server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
        DKIPCTransportConfiguration::configuration(*api, *notifications, DKIPCTransportConfiguration::server));
    auto dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
    auto service = std::make_shared<FakeCommandLineService>(data, server);
    dispatcher->setDelegate(service, "cli");
    if (auto started = server->startServer(); !started) {
        std::printf("failed %s\n", started.error().description().c_str());
        return 1;
    }
    configuration->storePorts();  // only now: the sockets are bound
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    dispatcher->removeDelegateForPrefix("cli");
    return 0;
}
