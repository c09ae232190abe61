// The discovery step that asks the cloud which appliances serve this machine, giving it the machine's own
// addresses (loopback and link-local left out), and hands each answer to the devices observer.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "FileSystem/Networking/NetworkAdapter.h"
#include "FileSystem/Networking/VortiqDevice.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Platform/Error.h"

class Logger;

// Receives the appliances of every successful discovery (on the global queue).
class DevicesObserver {
public:
    virtual ~DevicesObserver() = default;
    virtual void didDiscover(const std::vector<VortiqDevice>& devices) = 0;
};

// Thread-safe: holds only what it was given. The completion runs where the backend answers.
class DiscoverDevices {
public:
    using Completion = std::function<void(Expected<std::vector<VortiqDevice>> devices)>;

    // `backend` and `adapters`: not null; `logger` and `observer` may be null (the observer must outlive
    // the step's requests).
    DiscoverDevices(std::shared_ptr<ConfiguredBackendService> backend, std::shared_ptr<Logger> logger,
                    std::weak_ptr<DevicesObserver> observer, std::shared_ptr<NetworkAdaptersProviderProtocol> adapters);

    void perform(Completion completion) const;
    // The machine's addresses as the request sends them.
    std::vector<std::string> clientIPs() const;

private:
    // Set once in the constructor.
    const std::shared_ptr<ConfiguredBackendService> m_backend;
    const std::shared_ptr<Logger> m_logger;
    const std::weak_ptr<DevicesObserver> m_observer;
    const std::shared_ptr<NetworkAdaptersProviderProtocol> m_adapters;
};
