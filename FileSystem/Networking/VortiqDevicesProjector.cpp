#include "FileSystem/Networking/VortiqDevicesProjector.h"

#include <set>

#include "Common/Logger/Logger.h"

VortiqDevicesProjector::VortiqDevicesProjector(std::shared_ptr<VortiqDeviceRepository> repository,
                                               std::shared_ptr<Logger> logger)
    : m_repository(std::move(repository)), m_logger(std::move(logger))
{
}

void VortiqDevicesProjector::didDiscover(const std::vector<VortiqDevice>& devices)
{
    std::lock_guard lock(m_mutex);
    auto stored = m_repository->findAll();
    if (!stored) {
        if (m_logger)
            m_logger->error("Reading the stored devices failed", {{"error", errorMessage(stored.error())}});
        return;
    }
    std::set<std::string> listed;
    for (const auto& device : devices) {
        listed.insert(device.deviceId());
        if (auto saved = m_repository->save(std::make_shared<const VortiqDevice>(device)); !saved && m_logger)
            m_logger->error("Storing a device failed", {{"deviceId", device.deviceId()}, {"error", errorMessage(saved.error())}});
    }
    for (const auto& device : *stored) {
        if (listed.contains(device->deviceId()))
            continue;
        if (auto removed = m_repository->remove(device); !removed && m_logger)
            m_logger->error("Removing a lost device failed",
                            {{"deviceId", device->deviceId()}, {"error", errorMessage(removed.error())}});
    }
}
