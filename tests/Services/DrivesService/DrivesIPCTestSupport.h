// The application's IPC server on Unix sockets in a temporary folder, with the drives service behind the
// "drives" prefix, and a blocking call helper over a real client.
#pragma once

#include <future>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"

// Builds the server side of the IPC link under a given folder and hands out clients for the same
// two endpoints. The constructor asks the configuration for the endpoints once and keeps them, so
// server and clients use the same strings. Handlers are attached through the dispatcher, then
// start() is called, and only then can connectClient() succeed. callAndWait turns the client's
// callbacks into a blocking call.
struct TestIPCServer {
    std::shared_ptr<OrvaneDriveIPCConfiguration> configuration;
    std::shared_ptr<OrvaneDriveServer> server;
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
    std::string api;
    std::string notifications;

    explicit TestIPCServer(const std::filesystem::path& root)
    {
        configuration = std::make_shared<OrvaneDriveIPCConfiguration>(std::make_shared<DKFreePortDiscovery>(),
                                                                      IPCLocations::underFolder(root), nullptr);
        // A missing endpoint becomes an empty string here, which start() later reports as failure
        // without touching the server.
        api = configuration->orvaneDriveServerAPIEndpoint().value_or("");
        notifications = configuration->orvaneDriveServerNotificationsEndpoint().value_or("");
        server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(api, notifications, DKIPCTransportConfiguration::server));
        dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
    }
    bool start() { return !api.empty() && !notifications.empty() && server->startServer().has_value(); }

    std::shared_ptr<OrvaneDriveClient> connectClient() const
    {
        auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(api, notifications, DKIPCTransportConfiguration::client));
        if (!client->connect())
            return nullptr;
        return client;
    }
};

// The reply of one call, or none on failure.
inline std::optional<nlohmann::json> callAndWait(OrvaneDriveClient& client, const std::string& method,
                                                 nlohmann::json params = nlohmann::json::object())
{
    // Both callbacks share ownership of the promise, so a reply that comes after the timeout below
    // still finds it alive.
    auto promise = std::make_shared<std::promise<std::optional<nlohmann::json>>>();
    auto future = promise->get_future();
    client.callMethod(
        method, params, [promise](const nlohmann::json& result) { promise->set_value(result); },
        [promise](const Error&) { promise->set_value(std::nullopt); });
    // After 20 seconds without an answer the call counts as failed, so a lost reply cannot hang
    // the test run.
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}
