// The discovery step that turns appliance records into backends the dispatcher can send requests to.
// Certificates of appliances are always verified; a device whose host is not a plain host[:port] is
// dropped.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "FileSystem/Networking/VortiqDevice.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

class Logger;

// Thread-safe: holds only what it was given; runs on the caller's thread.
class ConfigureDevices {
public:
    using Backend = std::shared_ptr<ConfiguredBackendService>;
    using Factory = std::function<Backend(BackendConfigurationPtr configuration)>;

    // `factory`: not null; `logger` may be null.
    ConfigureDevices(std::shared_ptr<Logger> logger, HeaderMap headers, Factory factory);

    // The backends in the order of the devices, dropped ones left out.
    std::vector<Backend> perform(const std::vector<VortiqDevice>& devices) const;
    // The configuration of one device; none when its host is not a plain host name or address with an
    // optional port.
    std::optional<BackendConfigurationPtr> configuration(const VortiqDevice& device) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const HeaderMap m_headers;
    const Factory m_factory;
};
