// Keeps the cloud and the appliances on the subnet of one of this machine's adapters; an appliance whose
// address is not an IP address is dropped.
#pragma once

#include "FileSystem/Networking/DispatcherStrategy.h"
#include "FileSystem/Networking/NetworkAdapter.h"

class Logger;

// Thread-safe: reads the adapters anew at every call, on the caller's thread.
class SameSubnetDispatcherStrategy final : public DispatcherStrategy {
public:
    // `provider`: not null; `logger` may be null.
    SameSubnetDispatcherStrategy(std::shared_ptr<NetworkAdaptersProviderProtocol> provider, std::shared_ptr<Logger> logger);

    std::vector<DiscoveredService> process(const Backend& current,
                                           const std::vector<DiscoveredService>& services) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<NetworkAdaptersProviderProtocol> m_provider;
    const std::shared_ptr<Logger> m_logger;
};
