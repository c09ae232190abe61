// The drive connector and the drive remover as the remote actions' drive operations.
#pragma once

#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"
#include "Services/RemoteActionService/DKRemoteActionDriveOperations.h"

// Thread-safe (both coordinators are). A missing coordinator reports failure at once.
class DKRemoteActionDriveCoordinators final : public DKRemoteActionDriveOperations {
public:
    DKRemoteActionDriveCoordinators(std::shared_ptr<DKDriveConnector> connector, std::shared_ptr<DKDriveRemover> remover)
        : m_connector(std::move(connector)), m_remover(std::move(remover))
    {
    }
    void disconnect(const std::shared_ptr<Drive>& drive, Completion completion) override
    {
        if (!m_connector)
            return completion(false, Error::make("com.orvane.remote.action", -1, "No drive connector"));
        m_connector->disconnect(drive, true, false, [completion](bool success, std::shared_ptr<Drive>, std::optional<Error> error) {
            completion(success, std::move(error));
        });
    }
    void remove(const std::shared_ptr<Drive>& drive, Completion completion) override
    {
        if (!m_remover)
            return completion(false, Error::make("com.orvane.remote.action", -1, "No drive remover"));
        m_remover->remove(drive, true, [completion](bool success, std::shared_ptr<Drive>, std::optional<Error> error) {
            completion(success, std::move(error));
        });
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDriveConnector> m_connector;
    const std::shared_ptr<DKDriveRemover> m_remover;
};
