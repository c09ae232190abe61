// The drives page's ports over the application's drive services: the connector (mount, unmount, forced
// unmount), the remover (drives and pending drives) and the drives service as the list's provider, which
// notifies after every drive and pending-drive event of the event bus. Completions reach the main queue.
#pragma once

#include <memory>

#include "Components/DrivesSettings/DriveConnecting.h"
#include "Components/DrivesSettings/DriveRemoving.h"
#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Platform/Dispatch/DispatchQueue.h"

class DKDriveConnector;
class DKDriveRemover;
class DKDrivesService;
class OVListenersDispatcher;

// Thread-safe: all methods. The connector must outlive the adapter.
class DriveConnectorAdapter final : public DriveConnecting {
public:
    explicit DriveConnectorAdapter(std::shared_ptr<DKDriveConnector> connector, DispatchQueuePtr mainQueue = DispatchQueue::main());
    void connect(const std::shared_ptr<Drive>& drive, Completion completion) override;
    void disconnect(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, bool shouldReconnect, Completion completion) override;
    void forceDisconnect(const std::shared_ptr<Drive>& drive, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDriveConnector> m_connector;
    const DispatchQueuePtr m_mainQueue;
};

// Thread-safe: all methods.
class DriveRemoverAdapter final : public DriveRemoving {
public:
    DriveRemoverAdapter(std::shared_ptr<DKDriveRemover> remover, DispatchQueuePtr mainQueue = DispatchQueue::main());
    void remove(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, Completion completion) override;
    void removePendingDrive(const std::string& pendingDriveID, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDriveRemover> m_remover;
    const DispatchQueuePtr m_mainQueue;
};

// The drives, then the pending drives, each by name. Thread-safe: all methods.
class DrivesServiceDrivesProvider final : public Provider<DrivesListItem>,
                                          public std::enable_shared_from_this<DrivesServiceDrivesProvider> {
public:
    // Registers for the drives service's events on `dispatcher` (may be null: no notifications).
    static std::shared_ptr<DrivesServiceDrivesProvider> create(std::shared_ptr<DKDrivesService> drivesService,
                                                               const std::shared_ptr<OVListenersDispatcher>& dispatcher);
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override;
    std::vector<DrivesListItem> items() const;

private:
    explicit DrivesServiceDrivesProvider(std::shared_ptr<DKDrivesService> drivesService);

    // Set once in the constructor (and create()).
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<RefreshNotifier> m_notifier;
    std::shared_ptr<void> m_listener;
};
