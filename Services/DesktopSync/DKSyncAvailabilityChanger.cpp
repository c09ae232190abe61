#include "Services/DesktopSync/DKSyncAvailabilityChanger.h"

#include "Common/Logger/Logger.h"

std::shared_ptr<DKSyncAvailabilityChanger> DKSyncAvailabilityChanger::create(
    std::shared_ptr<DKDesktopSyncManager> desktopSyncManager, std::shared_ptr<OrvaneDriveServer> orvaneDriveServer,
    std::shared_ptr<ConnectionMonitor> connectionMonitor)
{
    return std::shared_ptr<DKSyncAvailabilityChanger>(new DKSyncAvailabilityChanger(
        std::move(desktopSyncManager), std::move(orvaneDriveServer), std::move(connectionMonitor)));
}

void DKSyncAvailabilityChanger::enable()
{
    m_enablingSync = true;
    std::weak_ptr<DKSyncAvailabilityChanger> weakSelf = weak_from_this();
    m_desktopSyncManager->changeSyncAvailability(
        true,
        [weakSelf](const std::optional<nlohmann::json>&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            Logger::sharedLogger()->debug("Enabling sync successful");
            self->m_enablingSync = false;
            self->m_connectionMonitor->setSyncAvailabilityWithState(true);
        },
        [weakSelf](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            Logger::sharedLogger()->error("Error enabling sync", error ? asLoggingParams(*error) : nlohmann::json());
            self->m_enablingSync = false;
        });
}

void DKSyncAvailabilityChanger::disable()
{
    std::weak_ptr<DKSyncAvailabilityChanger> weakSelf = weak_from_this();
    m_desktopSyncManager->changeSyncAvailability(
        false,
        [weakSelf](const std::optional<nlohmann::json>&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            Logger::sharedLogger()->debug("Disabling sync successful");
            self->m_connectionMonitor->setSyncAvailabilityWithState(false);
        },
        [weakSelf](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            if (!weakSelf.lock())
                return;
            Logger::sharedLogger()->error("Error disabling sync", error ? asLoggingParams(*error) : nlohmann::json());
        });
}
