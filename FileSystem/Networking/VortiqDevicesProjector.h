// Keeps the device store in step with each discovery from the cloud: a device found is stored (replacing
// what was stored under its id), a stored device that the cloud no longer lists is removed. A failed
// discovery never reaches it, so the store keeps the last answer.
#pragma once

#include <memory>
#include "CQRS/EventObserver.h"
#include "FileSystem/Networking/DiscoverDevices.h"
#include "FileSystem/Networking/LoadLocalDevices.h"
#include "Platform/Dispatch/Mutex.h"

class Logger;

// Thread-safe: one pass at a time (m_mutex), which is held only around the repository.
// As the switching domain's observer of device events, it stores a discovered device and removes a lost
// one (the networking gateway turns each pass into those events).
class VortiqDevicesProjector final : public DevicesObserver, public cqrs::EventObserver {
public:
    // `repository`: not null; `logger` may be null.
    VortiqDevicesProjector(std::shared_ptr<VortiqDeviceRepository> repository, std::shared_ptr<Logger> logger);

    void didDiscover(const std::vector<VortiqDevice>& devices) override;
    // VortiqDeviceDiscoveredEvent and VortiqDeviceLostEvent; others are ignored. Fails with the store's error.
    Status handle(const cqrs::EventPtr& event) override;

private:
    // Serialises passes over the repository (which is not thread-safe itself).
    Mutex m_mutex;
    // Set once in the constructor; the repository is used only under m_mutex.
    const std::shared_ptr<VortiqDeviceRepository> m_repository GUARDED_BY(m_mutex);
    const std::shared_ptr<Logger> m_logger;
};
