// Keeps checking the backends a discovery reported (the cloud and the usable appliances) every connection
// interval and reports each result to the switching domain, which decides whether requests move. It
// remembers the last status per backend only to log changes: every result is reported.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CQRS/DomainBuilder.h"
#include "FileSystem/Networking/ConnectionsHelper.h"
#include "FileSystem/Networking/DiscoveredService.h"
#include "Platform/Dispatch/DispatchTimer.h"

class Logger;

enum class VortiqPingObserverStatus : int { running = 0, stopped = 1 };

// Thread-safe: the services, statuses and checks in flight are touched only on
// "com.orvane.serial.<UUID>"; the timer fires there. Check results arrive on the global queue and hop to
// it. The domain's commands are performed there, synchronously.
class BackendStatusObserver final : public std::enable_shared_from_this<BackendStatusObserver> {
public:
    using Backend = std::shared_ptr<ConfiguredBackendService>;

    // Not started: call start(). `logger` may be null; the others not.
    static std::shared_ptr<BackendStatusObserver> create(std::shared_ptr<ConnectionsHelper> connectionsHelper,
                                                         std::shared_ptr<cqrs::DomainBuilder> networkingDomain,
                                                         std::shared_ptr<Logger> logger);
    ~BackendStatusObserver();

    // Forgets the last statuses and checks in flight, and checks every connection interval from now on.
    void start();
    void stop();
    // Reports each discovered status, then checks these backends from now on (statuses forgotten).
    void setServices(const std::vector<DiscoveredService>& services);
    // One round of checks (the timer's action); a backend whose last check still runs is skipped.
    void checkStatus();

    VortiqPingObserverStatus observerStatus() const;
    const DispatchQueuePtr& serialQueue() const { return m_serialQueue; }

private:
    BackendStatusObserver(std::shared_ptr<ConnectionsHelper> connectionsHelper,
                          std::shared_ptr<cqrs::DomainBuilder> networkingDomain, std::shared_ptr<Logger> logger);
    // On m_serialQueue.
    void resetOnQueue(const std::string& identifier);
    void updateOnQueue(ServiceStatus status, const std::string& identifier);

    // Set once in the constructor.
    const std::shared_ptr<ConnectionsHelper> m_connectionsHelper;
    const std::shared_ptr<cqrs::DomainBuilder> m_networkingDomain;
    const std::shared_ptr<Logger> m_logger;
    const DispatchQueuePtr m_serialQueue;
    // Touched only on m_serialQueue.
    std::vector<Backend> m_services;
    std::map<std::string, ServiceStatus> m_servicesStatus;
    std::map<std::string, URLSessionTaskPtr> m_runningTasks;
    DispatchTimerPtr m_pingTimer;
    VortiqPingObserverStatus m_observerStatus = VortiqPingObserverStatus::stopped;
};
