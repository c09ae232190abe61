// Test program: the application's side of the IPC channel. It makes its endpoints in the folder given as
// its argument, starts the server, writes the ports file and prints "ready"; it ends when its standard
// input closes. Services: "drives" echoes and publishes on request; "upload_hold" blocks until the test
// creates the file "release"; the default delegate answers "connection_status".
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "Common/IPC/OrvaneDriveServer/ApplicationDefaultCallsDelegate.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"

namespace {

class EchoService : public OrvaneDriveServerDelegate {
public:
    EchoService(std::string name, std::filesystem::path root, std::weak_ptr<OrvaneDriveServer> server)
        : m_name(std::move(name)), m_root(std::move(root)), m_server(std::move(server))
    {
    }

    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>&) override
    {
        if (method == "drives_publish") {
            auto server = m_server.lock();
            DKIPCTransportGenericNotification notification(params.value("name", std::string()),
                                                           params.value("params", nlohmann::json::object()));
            bool published = server && server->publishNotification(notification);
            return nlohmann::json{{"published", published}};
        }
        if (method == "upload_hold") {
            std::FILE* marker = std::fopen((m_root / "holding").c_str(), "w");
            if (marker)
                std::fclose(marker);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!std::filesystem::exists(m_root / "release") && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));  // waits on the test's file, bounded
        }
        return nlohmann::json{{"service", m_name}, {"method", method}, {"params", params}, {"pid", ::getpid()}};
    }

private:
    std::string m_name;
    std::filesystem::path m_root;
    std::weak_ptr<OrvaneDriveServer> m_server;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::filesystem::path root = argv[1];
    auto configuration = std::make_shared<OrvaneDriveIPCConfiguration>(std::make_shared<DKFreePortDiscovery>(),
                                                                       IPCLocations::underFolder(root), nullptr);
    auto api = configuration->orvaneDriveServerAPIEndpoint();
    auto notifications = configuration->orvaneDriveServerNotificationsEndpoint();
    if (!api || !notifications)
        return 3;
    auto server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
        DKIPCTransportConfiguration::configuration(*api, *notifications, DKIPCTransportConfiguration::server));
    auto dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
    dispatcher->setDelegate(std::make_shared<EchoService>("drives", root, server), "drives");
    dispatcher->setDelegate(std::make_shared<EchoService>("upload", root, server), "upload");
    auto defaultDelegate = std::make_shared<ApplicationDefaultCallsDelegate>(
        [] { return ApplicationConnectionStatus{true, {"drive-1"}, true, true}; }, [] {});
    dispatcher->setDefaultDelegate(defaultDelegate);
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
    return 0;
}
