#include "FileSystem/Networking/SameSubnetDispatcherStrategy.h"

#include "Common/Logger/Logger.h"

SameSubnetDispatcherStrategy::SameSubnetDispatcherStrategy(std::shared_ptr<NetworkAdaptersProviderProtocol> provider,
                                                           std::shared_ptr<Logger> logger)
    : m_provider(std::move(provider)), m_logger(std::move(logger))
{
}

std::vector<DiscoveredService> SameSubnetDispatcherStrategy::process(const Backend&,
                                                                     const std::vector<DiscoveredService>& services)
{
    if (m_logger)
        m_logger->info("Fetching adapters...");
    auto adapters = m_provider->fetchNetworkAdapters();
    if (m_logger) {
        for (const auto& adapter : adapters)
            m_logger->debug("Found " + adapter.name + " " + adapter.ip.text + " " + adapter.netmask.text);
        m_logger->info("Checkings subnets...");
    }
    std::vector<DiscoveredService> kept;
    for (const auto& service : services) {
        const auto& configuration = service.backend->configuration();
        if (configuration->type() == BackendType::cloud) {
            kept.push_back(service);
            continue;
        }
        std::string ipAddress = configuration->ipAddress();
        if (m_logger)
            m_logger->debug("Checking device with ip: " + ipAddress);
        auto address = IPAddressFactory::make(ipAddress);
        if (!address) {
            if (m_logger)
                m_logger->error("Could not parse Vortiq IP address " + ipAddress);
            continue;
        }
        for (const auto& adapter : adapters) {
            if (adapter.isOnSameSubnet(*address)) {
                kept.push_back(service);
                break;
            }
        }
    }
    return kept;
}
