// The process's single record of connectivity: whether an interface is available, whether sync is
// enabled, and each drive's connection state and quality. It never probes the network: its owners feed
// it, and observers chosen by option are told of every change on the main queue.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Queue: status and observers live on the serial queue "com.orvane.connection-monitor"; every method
// runs its work synchronously there, so it may be called from any thread (thread-safe), but not from
// an observer callback running on that queue (callbacks run on the callback queue, never there).
// Tokens refer to the monitor weakly; the monitor does not refer to tokens.
class ConnectionMonitor final : public OVConnectionMonitorProtocol, public std::enable_shared_from_this<ConnectionMonitor> {
public:
    static constexpr const char* kQueueLabel = "com.orvane.connection-monitor";

    // The process's monitor, made on first use.
    static const std::shared_ptr<ConnectionMonitor>& sharedInstance();
    // A monitor of its own (tests, and the process's instance). callbackQueue: where observers are
    // called; the main queue when null. Starts with the interface up, sync on and no drive recorded.
    static std::shared_ptr<ConnectionMonitor> create(DispatchQueuePtr callbackQueue = nullptr);

    // The current snapshot.
    ConnectionStatus connectionStatus() const;

    bool hasInternetConnection() const override;
    bool isOnline() const override;
    std::vector<std::string> offlineDrivesIds() const override;
    bool isInterfaceEnabled() const override;
    bool isSyncEnabled() const override;
    bool isAnyConnectionUnstable() const override;
    bool isConnectionUnstableForDriveId(const std::string& driveId) const override;
    bool hasConnectionForDriveId(const std::string& driveId) const override;
    bool hasAnyConnectionForDriveId(const std::string& driveId) const override;
    bool hasLimitedConnectionForDriveId(const std::string& driveId) const override;

    [[nodiscard]] ConnectionObservationTokenPtr observe(Callback callback, ConnectionObservationOptions options) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeAll(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeSyncAvailability(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeConnectionQuality(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeInterfaceAvailability(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeDomainConnections(Callback callback) override;
    [[nodiscard]] ConnectionObservationTokenPtr observeInternetConnection(Callback callback) override;

    // Each change replaces the status and notifies the observers of its option, even when the value
    // did not change. The raw-value forms refuse values outside the enumeration (false, nothing changes).
    bool setConnectionStateWithState(long long rawValue, const std::string& driveId);
    void setConnectionState(ConnectionState state, const std::string& driveId);
    void setInterfaceAvailabilityWithState(bool available);
    void setSyncAvailabilityWithState(bool enabled);
    bool setConnectionQualityWithQuality(long long rawValue, const std::string& driveId);
    void setConnectionQuality(ConnectionQuality quality, const std::string& driveId);

private:
    explicit ConnectionMonitor(DispatchQueuePtr callbackQueue);
    template <typename Rule>
    auto read(Rule&& rule) const;
    // Applies the change to a copy of the status, stores it, and queues the callbacks of the observers
    // of `option` with that snapshot.
    template <typename Change>
    void change(ConnectionObservationOptions option, Change&& change);
    void removeObserver(const std::string& observerId);

    // Set once in the constructor.
    const DispatchQueuePtr m_syncQueue;
    const DispatchQueuePtr m_callbackQueue;
    // Only on m_syncQueue.
    ConnectionStatus m_connectionStatus;
    std::map<std::string, std::pair<ConnectionObservationOptions, Callback>> m_observers;
};

using OVConnectionMonitor = ConnectionMonitor;
