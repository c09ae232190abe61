// The machine's running adapters with their IPv4 and IPv6 addresses, from getifaddrs(3), read anew at
// every call.
#pragma once

#include <memory>

#include "FileSystem/Networking/NetworkAdapter.h"

class Logger;

// Thread-safe: holds only the logger.
class NetworkAdaptersProvider final : public NetworkAdaptersProviderProtocol {
public:
    explicit NetworkAdaptersProvider(std::shared_ptr<Logger> logger = nullptr) : m_logger(std::move(logger)) {}

    // Entries without a netmask, or whose texts do not read back as addresses, are skipped; none when the
    // list cannot be read.
    std::vector<NetworkAdapter> fetchNetworkAdapters() const override;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
};
