/*
 * Resolves the drive by name first, then either lists its hosts or starts a switch to one of them.
 * Both calls read the hosts through the provider, which is built on the supervisor; answer uses
 * the supervisor directly only to connect. A listing is complete in the reply, while a switch
 * replies early and sends its outcome through the service under the caller's command identifier.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceHostsHandler.h"

#include <algorithm>

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

// The provider is built from the member m_hostsSupervisor, because the parameter has been moved
// from by then. This relies on m_hostsSupervisor being declared before m_hostsProvider, as members
// are initialized in declaration order. Without a supervisor the provider stays null, and answer
// tests that one pointer for both.
DKCommandLineServiceHostsHandler::DKCommandLineServiceHostsHandler(std::shared_ptr<DKCommandLineService> service,
                                                                   std::shared_ptr<CommandLineDriveOperations> drivesProvider,
                                                                   std::shared_ptr<CommandLineHosts> hostsSupervisor)
    : CommandLineCallHandler({OVCliCommand::listHosts, OVCliCommand::connectHost}),
      m_commandLineService(std::move(service)),
      m_drivesProvider(std::move(drivesProvider)),
      m_hostsSupervisor(std::move(hostsSupervisor)),
      m_hostsProvider(m_hostsSupervisor ? std::make_unique<DKCommandLineHostsProvider>(m_hostsSupervisor) : nullptr)
{
}

const char* DKCommandLineServiceHostsHandler::stringForHostStatus(std::int64_t status)
{
    switch (status) {
    case 0: return "Available Online";
    case 1: return "Available Offline";
    case 2: return "Unreachable";
    case 3: return "Unhealthy";
    case 4: return "Undetermined";
    case 5: return "Not Supported";
    default: return kUnknownStatus;  // never another state's text
    }
}

nlohmann::json DKCommandLineServiceHostsHandler::answer(const std::string& name, const nlohmann::json& params)
{
    if (!m_drivesProvider)
        return errorReply(kDrivesUnavailable);
    if (!m_hostsProvider)
        return errorReply(kUnavailable);
    auto drives = m_drivesProvider->drives();
    if (!drives)
        return errorReply(drives.error().message);
    // Unlike the other handlers, the drive's name is compared exactly.
    auto driveName = text(params, "driveName").value_or("");
    auto drive = std::find_if(drives->begin(), drives->end(), [&](const Drive& d) { return d.driveName == driveName; });
    if (drive == drives->end())
        return errorReply("No drive with name " + driveName);

    if (name == OVCliCommand::listHosts) {
        auto payload = nlohmann::json::array();
        for (const auto& host : m_hostsProvider->hostsForDrive(*drive, std::nullopt)) {
            nlohmann::json object{{"name", host.name}, {"url", host.url}, {"status", stringForHostStatus(host.status)}};
            // The key is left out when no latency is known, so a caller must not expect it in
            // every row.
            if (host.latency)
                object["latency"] = *host.latency;
            payload.push_back(std::move(object));
        }
        return payloadReply(std::move(payload));
    }

    auto hostName = text(params, "hostName").value_or("");
    // A missing hostName becomes an empty text, not std::nullopt, so it is looked up as a name and
    // does not stand for "no name given" as in the listing above.
    auto hosts = m_hostsProvider->hostsForDrive(*drive, hostName);
    if (hosts.empty())
        return errorReply("Host with name " + hostName + " is not available");
    const auto& host = hosts.front();
    // The URL decides whether it is the same host. A connected host with the same name but another
    // URL does not stop the switch.
    if (drive->connectedHost && drive->connectedHost->url == host.url)
        return errorReply("Already connected to host with name " + hostName);
    std::weak_ptr<DKCommandLineService> weakService = m_commandLineService;
    auto identifier = commandIdentifier(params);
    // The identifier and host name are captured by value because the completion can arrive after
    // this call's locals are gone.
    m_hostsSupervisor->connectToHost(host, *drive, [weakService, identifier, hostName](bool connected) {
        auto service = weakService.lock();
        if (!service)
            return;
        nlohmann::json status{{kCommandIdentifierKey, identifier}};
        if (connected)
            status["status"] = "Successfully connected to host " + hostName;
        else
            status["error"] = "Unable to connect to host";
        service->publishStatus(OVCliCommand::hostConnectionStatus, status);
    });
    return statusReply("Connecting host");
}
