/*
 * Keeps one connectivity status and passes changes of it to the observers that asked for that
 * kind. The setters go through update(), which changes the status and picks the callbacks in one
 * step on the serial queue, then posts them with a copy of the status to the callback queue.
 * Interface events arrive on a further queue and enter by the same setter. Tokens and the event
 * source's handler hold the monitor weakly, so neither keeps it alive.
 */
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"

#include <vector>

std::shared_ptr<DaemonConnectionMonitor> DaemonConnectionMonitor::create(DispatchQueuePtr callbackQueue)
{
    return std::shared_ptr<DaemonConnectionMonitor>(
        new DaemonConnectionMonitor(callbackQueue ? std::move(callbackQueue) : DispatchQueue::main()));
}

DaemonConnectionMonitor::DaemonConnectionMonitor(DispatchQueuePtr callbackQueue)
    : m_syncQueue(DispatchQueue::createSerial("com.orvane.connection-monitor")), m_callbackQueue(std::move(callbackQueue))
{
}

DaemonConnectionMonitor::~DaemonConnectionMonitor()
{
    // Null unless a start of the monitoring succeeded.
    if (m_interfaceSource)
        m_interfaceSource->stop();
}

void DaemonConnectionMonitor::update(int bit, const std::function<void(DaemonConnectionStatus&)>& change)
{
    DaemonConnectionStatus delivered;
    std::vector<Callback> callbacks;
    m_syncQueue->sync([&] {
        change(m_status);
        delivered = m_status;
        for (const auto& [id, entry] : m_observers)
            if (entry.second & bit)
                callbacks.push_back(entry.first);
    });
    if (callbacks.empty())
        return;
    // The task owns its callbacks and its status, so it does not touch the monitor. A callback
    // already picked still runs when its token is released before the task gets its turn.
    m_callbackQueue->async([callbacks = std::move(callbacks), delivered] {
        for (const auto& callback : callbacks)
            callback(delivered);
    });
}

void DaemonConnectionMonitor::setConnectionState(ConnectionState state)
{
    update(cloudConnection, [state](DaemonConnectionStatus& status) { status.connectionState = state; });
}

void DaemonConnectionMonitor::setInterfaceAvailability(bool available)
{
    update(interfaceAvailability, [available](DaemonConnectionStatus& status) { status.interfaceEnabled = available; });
}

void DaemonConnectionMonitor::setSyncAvailability(bool available)
{
    update(syncAvailability, [available](DaemonConnectionStatus& status) { status.syncEnabled = available; });
}

Status DaemonConnectionMonitor::startInterfaceMonitoring(std::unique_ptr<NetworkInterfaceEventSource> source)
{
    std::weak_ptr<DaemonConnectionMonitor> weak = weak_from_this();
    auto queue = DispatchQueue::createSerial("com.orvane.connection-monitor.interfaces");
    auto started = source->start(queue, [weak](const NetworkInterfaceSnapshot& snapshot) {
        if (auto monitor = weak.lock())
            monitor->setInterfaceAvailability(snapshot.hasUsableInterface());
    });
    // A source that failed to start is not kept, and m_interfaceSource stays as it was.
    if (!started)
        return started;
    m_syncQueue->sync([&] { m_interfaceSource = std::move(source); });
    return {};
}

DaemonConnectionStatus DaemonConnectionMonitor::connectionStatus() const
{
    DaemonConnectionStatus status;
    m_syncQueue->sync([&] { status = m_status; });
    return status;
}

DaemonConnectionMonitor::Token DaemonConnectionMonitor::observe(int options, Callback callback)
{
    std::string id;
    m_syncQueue->sync([&] {
        // Ids count up from "1" and are not used again, so a token erases only its own entry.
        id = std::to_string(++m_nextObservation);
        m_observers[id] = {std::move(callback), options};
    });
    std::weak_ptr<DaemonConnectionMonitor> weak = weak_from_this();
    return std::make_shared<ConnectionObservationToken>([weak, id] {
        if (auto monitor = weak.lock())
            monitor->m_syncQueue->sync([&] { monitor->m_observers.erase(id); });
    });
}
