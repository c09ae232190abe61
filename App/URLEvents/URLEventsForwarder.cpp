/*
 * Calls the running application over IPC. call() reads the ports file, checks both endpoints,
 * connects a new client and reduces the reply to an Attempt. forward() repeats call() for the URLs
 * in order, under one deadline for the whole list. No connection or endpoint is kept between
 * calls, so a retry picks up a ports file written meanwhile.
 */
#include "App/URLEvents/URLEventsForwarder.h"

#include <future>
#include <thread>

#include "App/URLEvents/URLEventsCallsDelegate.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "Platform/FileSystem/AtomicFile.h"

namespace {

constexpr std::string_view kIPCScheme = "ipc://";

// The endpoint when it is a socket directly in the private runtime folder.
std::optional<std::string> localEndpoint(const nlohmann::json& ports, const char* key, const std::filesystem::path& runtimeFolder)
{
    auto found = ports.is_object() ? ports.find(key) : ports.end();
    if (!ports.is_object() || found == ports.end() || !found->is_string())
        return std::nullopt;
    auto endpoint = found->get<std::string>();
    if (!endpoint.starts_with(kIPCScheme))
        return std::nullopt;
    std::filesystem::path socket = endpoint.substr(kIPCScheme.size());
    // With the runtime folder "/run/app", "/run/app/api.sock" passes; "/run/app/../x" changes when
    // normalised, and "/run/app/sub/api.sock" has another parent.
    if (!socket.is_absolute() || socket.lexically_normal() != socket || socket.parent_path() != runtimeFolder)
        return std::nullopt;
    std::error_code error;
    // symlink_status() does not follow links, so a link to a socket is refused too. A failed
    // lookup gives a type that is no socket, which is why the error code is not read.
    if (!std::filesystem::is_socket(std::filesystem::symlink_status(socket, error)))
        return std::nullopt;  // no server behind it (the application ended, or has not bound yet)
    return endpoint;
}

}  // namespace

URLEventsForwarder::URLEventsForwarder(IPCLocations locations, std::chrono::milliseconds limit)
    : m_locations(std::move(locations)), m_limit(limit)
{
}

bool URLEventsForwarder::forward(const std::vector<std::string>& urls) const
{
    auto deadline = std::chrono::steady_clock::now() + m_limit;
    for (const auto& url : urls) {
        while (call(URLEventsCallsDelegate::kOpenURLMethod, nlohmann::json{{URLEventsCallsDelegate::kURLKey, url}}) != Attempt::taken) {
            // Tested after the call, so a URL whose turn comes gets at least one attempt. It gives
            // up without sleeping when the pause would reach the deadline.
            if (std::chrono::steady_clock::now() + kRetryInterval >= deadline)
                return false;
            std::this_thread::sleep_for(kRetryInterval);  // the first start is still coming up
        }
    }
    return true;
}

URLEventsForwarder::Attempt URLEventsForwarder::call(const std::string& method, const nlohmann::json& params) const
{
    auto bytes = readWholeFile(m_locations.applicationSupportFolder / OrvaneDriveIPCConfiguration::kPortsFileName);
    if (!bytes)
        return Attempt::noServer;
    // Parsing does not throw here: malformed text gives a discarded value, which is no object, so
    // localEndpoint() finds nothing and the result is noServer.
    auto ports = nlohmann::json::parse(*bytes, nullptr, false);
    auto runtimeFolder = m_locations.runtimeFolder.lexically_normal();
    auto api = localEndpoint(ports, "api", runtimeFolder);
    auto notifications = localEndpoint(ports, "notifications", runtimeFolder);
    if (!api || !notifications)
        return Attempt::noServer;
    auto configuration = DKIPCTransportConfiguration::configuration(*api, *notifications, DKIPCTransportConfiguration::client);
    configuration.receiveTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(kCallTimeout);
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(configuration);
    if (!client->connect())
        return Attempt::noServer;
    // Shared with both callbacks, so the promise still exists for one that comes after the wait
    // has given up. Only one of them may run, and once, since a second set_value() throws.
    auto answer = std::make_shared<std::promise<Attempt>>();
    auto answered = answer->get_future();
    client->callMethod(
        method, params,
        [answer](const nlohmann::json& result) {
            auto status = result.is_object() ? result.value("status", "") : std::string();
            // Another status text, or a result that is no object, becomes refused, which forward()
            // retries like the other failures.
            answer->set_value(status == "accepted" ? Attempt::taken : status == "busy" ? Attempt::busy : Attempt::refused);
        },
        [answer](const Error& error) {
            // An error the server replied with is an answer; a transport's (its time-out) is none.
            answer->set_value(error.domain == OrvaneDriveClient::kReplyErrorDomain ? Attempt::refused : Attempt::silent);
        });
    // The transport's own time-out answers the call; the wait is only a bound against a lost callback.
    auto attempt = answered.wait_for(kCallTimeout * 2) == std::future_status::ready ? answered.get() : Attempt::silent;
    client->close();
    return attempt;
}

