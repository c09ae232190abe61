// The test harness's connection monitor: answers from the test scenario's status ("statusScenario":
// "statusInfo" and "unstableConnection") instead of the network. Sync is switched on and off through the
// sync-status notifier mock, and the scenario's timed steps ("steps", each with "statusInfo" fields
// and/or "unstableConnection") change the status while the test runs; observers of the sync or the
// interface availability are told of each change.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "Components/UIKit/TestHarness/ScenarioSteps.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/SyncStatusService/OVSyncStatusInfo.h"

class Scenario;

// Thread-safe: all methods (m_mutex guards the status; never held while observers or the listener run).
// Observers are called on the callback queue (the main queue unless given).
class ConnectionMonitorMock final : public OVConnectionMonitorProtocol, public std::enable_shared_from_this<ConnectionMonitorMock> {
public:
    static std::shared_ptr<ConnectionMonitorMock> create(const Scenario& scenario, DispatchQueuePtr callbackQueue = nullptr);
    // The status of the default status scenario: connected, nothing else.
    static OVSyncStatusInfo defaultStatusInfo();

    OVSyncStatusInfo statusInfo() const;
    // Sync on or off: the status keeps every other field; observers of the sync availability are told.
    void setSyncAvailability(bool enabled);
    // One step: the "statusInfo" fields it gives replace the current ones (a step whose fields do not
    // make a status changes nothing and answers false), "unstableConnection" the flag.
    bool applyStep(const nlohmann::json& step);
    // The scenario's steps, each applied after its delay.
    void scheduleSteps(const ScenarioScheduler& scheduler);
    // Told of every new status (the sync-status notifier mock); one listener.
    void setStatusListener(std::function<void(const OVSyncStatusInfo&)> listener);

    bool hasInternetConnection() const override;
    bool isOnline() const override;
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override;
    bool isSyncEnabled() const override;
    bool isAnyConnectionUnstable() const override;
    bool isConnectionUnstableForDriveId(const std::string&) const override { return isAnyConnectionUnstable(); }
    bool hasConnectionForDriveId(const std::string&) const override { return isInterfaceEnabled(); }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return isInterfaceEnabled(); }
    bool hasLimitedConnectionForDriveId(const std::string& driveId) const override;

    [[nodiscard]] ConnectionObservationTokenPtr observe(Callback callback, ConnectionObservationOptions options) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeAll(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeSyncAvailability(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeConnectionQuality(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeInterfaceAvailability(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeDomainConnections(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeInternetConnection(Callback callback) override;

private:
    ConnectionMonitorMock(OVSyncStatusInfo status, bool unstable, std::vector<ScenarioStep> steps, DispatchQueuePtr callbackQueue);
    void statusChanged(const OVSyncStatusInfo& status);

    // Set once in the constructor. The observers live in a monitor of their own, which makes the
    // snapshots they are told of.
    const std::shared_ptr<ConnectionMonitor> m_observers;
    const std::vector<ScenarioStep> m_steps;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    OVSyncStatusInfo m_status;
    bool m_unstable = false;
    std::function<void(const OVSyncStatusInfo&)> m_listener;
};
