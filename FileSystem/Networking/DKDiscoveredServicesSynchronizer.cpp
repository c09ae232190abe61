/*
 * Converts a list of discovered services to JSON and sends it as one IPC call.
 * reportDiscoveredServices() asks m_context for the client and drive UUID at each report, and
 * returns silently when there is no client. params() is a plain conversion without side effects.
 * The outcome of the call is only logged.
 */
#include "FileSystem/Networking/DKDiscoveredServicesSynchronizer.h"

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/Logger/Logger.h"

nlohmann::json DKDiscoveredServicesSynchronizer::params(const std::vector<DiscoveredService>& services,
                                                        const std::string& driveUUID)
{
    // Made an array up front, so that no services is sent as [] and not as null.
    auto list = nlohmann::json::array();
    for (const auto& service : services) {
        const auto& configuration = service.backend->configuration();
        // State and type travel as the enums' numbers, so renumbering either enum changes the
        // message.
        nlohmann::json entry{{"url", configuration->baseURL()},
                             {"state", static_cast<int>(service.status)},
                             {"type", static_cast<int>(configuration->type())}};
        // Without a name the key is left out, not sent as null; latency is treated alike.
        if (configuration->friendlyName())
            entry["name"] = *configuration->friendlyName();
        if (service.latency)
            entry["latency"] = *service.latency;
        list.push_back(std::move(entry));
    }
    return {{"services", list}, {"driveId", driveUUID}};
}

void DKDiscoveredServicesSynchronizer::reportDiscoveredServices(const std::vector<DiscoveredService>& services) const
{
    auto context = m_context ? m_context() : std::nullopt;
    if (!context || !context->first)
        return;
    context->first->callMethod(
        "drives_discovered_services", params(services, context->second),
        [](const nlohmann::json&) { Logger::sharedLogger()->info("Succesfully sent discovered devices"); },
        [](const Error& error) { Logger::sharedLogger()->error("Failed sending discovered devices", {{"error", error.message}}); });
}
