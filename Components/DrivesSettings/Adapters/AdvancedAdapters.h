// A drive's advanced window's ports over the application's services: the drive's hosts from the drive
// hosts (notified after each discovery and drive event of that drive), the hosts supervisor, the drive's
// connected folders from the offline service with their local sizes (notified after each change of the
// drive's connected folders), and connecting, disconnecting and reloading them.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/AdvancedSettings/HostsSupervising.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Platform/Dispatch/DispatchQueue.h"

class DKDriveHosts;
class DKOfflineService;
class EventsRefreshListener;
class OVListenersDispatcher;

// Thread-safe: all methods.
class DriveHostsSupervisor final : public HostsSupervising {
public:
    explicit DriveHostsSupervisor(std::shared_ptr<DKDriveHosts> hosts);
    void connectToHost(const HostEntry& host, const Drive& drive, std::function<void(bool)> completion) override;
    void refreshHostsForDrive(const Drive& drive) override;
    HostsRefreshState refreshStateForDrive(const Drive& drive) override;

private:
    const std::shared_ptr<DKDriveHosts> m_hosts;
};

// One drive's discovered hosts, in one section. Thread-safe: all methods.
class DriveHostsProvider final : public Provider<HostEntry> {
public:
    static std::shared_ptr<DriveHostsProvider> create(std::shared_ptr<DKDriveHosts> hosts, std::string driveUUID,
                                                      const std::shared_ptr<OVListenersDispatcher>& dispatcher);
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override;

private:
    DriveHostsProvider(std::shared_ptr<DKDriveHosts> hosts, std::string driveUUID);

    // Set once in the constructor (and create()).
    const std::shared_ptr<DKDriveHosts> m_hosts;
    const std::string m_driveUUID;
    const std::shared_ptr<RefreshNotifier> m_notifier;
    std::shared_ptr<EventsRefreshListener> m_listener;
};

// One drive's connected folders with the sizes of their local folders, measured off the caller's thread
// (the completion runs on the provider's queue). Thread-safe: all methods.
class ConnectedFoldersListProvider final : public Provider<ConnectedFoldersEntry> {
public:
    static std::shared_ptr<ConnectedFoldersListProvider> create(std::shared_ptr<DKOfflineService> offlineService,
                                                                std::shared_ptr<const Drive> drive,
                                                                const std::shared_ptr<OVListenersDispatcher>& dispatcher);
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override;

private:
    ConnectedFoldersListProvider(std::shared_ptr<DKOfflineService> offlineService, std::shared_ptr<const Drive> drive);

    // Set once in the constructor (and create()).
    const std::shared_ptr<DKOfflineService> m_offlineService;
    const std::shared_ptr<const Drive> m_drive;
    const std::shared_ptr<RefreshNotifier> m_notifier;
    const DispatchQueuePtr m_queue = DispatchQueue::createSerial("com.orvane.settings.connected-folders");
    std::shared_ptr<EventsRefreshListener> m_listener;
};

// Thread-safe: all methods.
class OfflineServiceConnectedFoldersManager final : public ConnectedFoldersManaging {
public:
    explicit OfflineServiceConnectedFoldersManager(std::shared_ptr<DKOfflineService> offlineService);
    void refreshConnectedFolders(const std::string& driveId) override;
    void connectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source,
                       std::function<void(const Status&)> completion) override;
    void disconnectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source) override;

private:
    const std::shared_ptr<DKOfflineService> m_offlineService;
};
