#include "FileSystem/Networking/ApplicationReachability.h"

#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/Logger.h"

std::shared_ptr<ApplicationReachability> ApplicationReachability::start(Collaborators collaborators)
{
    if (!collaborators.generalActionsLog)
        collaborators.generalActionsLog = [](const std::string& line) { GeneralActionsLogger::app(line); };
    auto self = std::shared_ptr<ApplicationReachability>(new ApplicationReachability(std::move(collaborators)));
    auto& reachability = *self->m_collaborators.reachability;
    self->m_reachable = reachability.isReachable();
    std::weak_ptr<ApplicationReachability> weak = self;
    reachability.setReachableBlock([weak] {
        if (auto current = weak.lock())
            current->reachable();
    });
    reachability.setUnreachableBlock([weak] {
        if (auto current = weak.lock())
            current->unreachable();
    });
    if (auto started = reachability.startNotifier(); !started)
        Logger::sharedLogger()->error("Cannot follow the network interfaces", {{"error", started.error().message}});
    self->setInterfaceAvailability(reachability.isReachable());

    const auto& monitor = self->m_collaborators.connectionMonitor;
    self->m_online = monitor->hasInternetConnection();
    self->m_internetConnectionObservationToken = monitor->observeInternetConnection([weak](const ConnectionStatus& status) {
        if (auto current = weak.lock())
            current->internetConnectionChanged(status);
    });
    return self;
}

ApplicationReachability::ApplicationReachability(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
}

ApplicationReachability::~ApplicationReachability() = default;

void ApplicationReachability::reachable()
{
    if (m_reachable)
        return;
    Logger::sharedLogger()->info("Network status change", {{"status", "reachable"}});
    m_collaborators.generalActionsLog("Internet connection state changed to reachable");
    m_reachable = true;
    setInterfaceAvailability(true);
}

void ApplicationReachability::unreachable()
{
    if (!m_reachable)
        return;
    Logger::sharedLogger()->info("Network status change", {{"status", "unreachable"}});
    m_collaborators.generalActionsLog("Internet connection state changed to not reachable");
    m_reachable = false;
    setInterfaceAvailability(false);
}

void ApplicationReachability::setInterfaceAvailability(bool available)
{
    m_collaborators.connectionMonitor->setInterfaceAvailabilityWithState(available);
    if (m_collaborators.interfaceAvailabilityChanged)
        m_collaborators.interfaceAvailabilityChanged(available);
}

void ApplicationReachability::internetConnectionChanged(const ConnectionStatus& status)
{
    bool connected = status.hasInternetConnection();
    if (m_online && !connected) {
        m_online = false;
    } else if (!m_online && connected) {
        m_online = true;
        if (!m_collaborators.refreshDiscovery)
            return;
        m_collaborators.refreshDiscovery([](bool success) {
            if (success)
                Logger::sharedLogger()->debug("Refreshed discovery due to network change");
            else
                Logger::sharedLogger()->warning("Refreshing discovery due to network change failed");
        });
    }
}
