/*
 * Resets a drive's recorded connection quality once its unmount is announced: start() builds the
 * listener and registers it for that one event type, and a delivered event passes the drive's ID
 * on to the monitor.
 */
#include "App/StatusBar/UnmountedDriveConnectionQuality.h"

#include "Common/EventBus/OVEventType.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

std::shared_ptr<UnmountedDriveConnectionQuality> UnmountedDriveConnectionQuality::start(
    const std::shared_ptr<OVListenersDispatcher>& bus, std::shared_ptr<ConnectionMonitor> monitor)
{
    auto listener = std::make_shared<UnmountedDriveConnectionQuality>(std::move(monitor));
    // Without a bus the listener is still returned, just not registered anywhere.
    if (bus)
        bus->addListener(listener, OVEventType::of<DrivesServiceUnmountedDriveEvent>());
    return listener;
}

UnmountedDriveConnectionQuality::UnmountedDriveConnectionQuality(std::shared_ptr<ConnectionMonitor> monitor)
    : m_monitor(std::move(monitor))
{
}

void UnmountedDriveConnectionQuality::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    // The cast gives null for another event type, so such an event is ignored, as is one that
    // carries no drive.
    auto unmounted = std::dynamic_pointer_cast<const DrivesServiceUnmountedDriveEvent>(event);
    if (!unmounted || !unmounted->drive || !m_monitor)
        return;
    m_monitor->setConnectionQualityWithQuality(0, unmounted->drive->driveID());
}
