/*
 * Applies device changes to the repository by two routes that share m_mutex. A whole discovery is
 * compared with what was stored before it, while a single event saves or removes one device. Store
 * errors are logged on both routes, but only the event route returns them.
 */
#include "FileSystem/Networking/VortiqDevicesProjector.h"

#include <set>

#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/BackendSwitchingEvents.h"

VortiqDevicesProjector::VortiqDevicesProjector(std::shared_ptr<VortiqDeviceRepository> repository,
                                               std::shared_ptr<Logger> logger)
    : m_repository(std::move(repository)), m_logger(std::move(logger))
{
}

void VortiqDevicesProjector::didDiscover(const std::vector<VortiqDevice>& devices)
{
    MutexLock lock(m_mutex);
    // Read before any save, so the loop below sees the earlier devices. If this read fails,
    // nothing is saved or removed.
    auto stored = m_repository->findAll();
    if (!stored) {
        if (m_logger)
            m_logger->error("Reading the stored devices failed", {{"error", errorMessage(stored.error())}});
        return;
    }
    std::set<std::string> listed;
    for (const auto& device : devices) {
        // Recorded even if the save fails, so a listed device is not removed as lost. With A and B
        // stored and B and C listed, B and C are saved and A is removed; an empty list removes
        // every stored device.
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

Status VortiqDevicesProjector::handle(const cqrs::EventPtr& event)
{
    MutexLock lock(m_mutex);
    if (const auto* discovered = event->as<VortiqDeviceDiscoveredEvent>()) {
        auto saved = m_repository->save(std::make_shared<const VortiqDevice>(
            discovered->version, discovered->deviceId, discovered->ipAddress, discovered->deviceName, discovered->hostname));
        if (!saved && m_logger)
            m_logger->error("Storing a device failed", {{"deviceId", discovered->deviceId}, {"error", errorMessage(saved.error())}});
        return saved;
    }
    if (const auto* lost = event->as<VortiqDeviceLostEvent>()) {
        // The row is deleted by its id, so the other fields can stay empty.
        auto removed = m_repository->remove(
            std::make_shared<const VortiqDevice>(std::nullopt, lost->deviceId, std::string(), std::nullopt, std::nullopt));
        if (!removed && m_logger)
            m_logger->error("Removing a lost device failed", {{"deviceId", lost->deviceId}, {"error", errorMessage(removed.error())}});
        return removed;
    }
    return {};
}
