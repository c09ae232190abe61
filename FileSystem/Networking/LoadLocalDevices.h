// The discovery step that reads the appliances stored by earlier discoveries, used instead of asking the
// cloud while the cloud is not online.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CQRS/Repository.h"
#include "Platform/Error.h"
#include "FileSystem/Networking/VortiqDevice.h"

class Logger;

using VortiqDeviceRepository = cqrs::Repository<OVVortiqDevice>;

// Thread-safe: as the repository is; perform completes on the caller's thread before it returns.
class LoadLocalDevices {
public:
    using Completion = std::function<void(Expected<std::vector<OVVortiqDevice>> devices)>;

    // `logger` may be null; `repository` not.
    LoadLocalDevices(std::shared_ptr<Logger> logger, std::shared_ptr<VortiqDeviceRepository> repository);

    void perform(const Completion& completion) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const std::shared_ptr<VortiqDeviceRepository> m_repository;
};
