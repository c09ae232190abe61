// The connection monitor's status, changes and observers, and the rules of its snapshot.
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"

#include <vector>

#include "Platform/Identifiers/UUIDString.h"

std::optional<ConnectionQuality> connectionQualityFromRawValue(long long rawValue)
{
    if (rawValue == 0)
        return ConnectionQuality::stable;
    if (rawValue == 1)
        return ConnectionQuality::unstable;
    return std::nullopt;
}

std::string toString(ConnectionQuality quality)
{
    return quality == ConnectionQuality::unstable ? "unstable" : "stable";
}

std::optional<ConnectionState> ConnectionStatus::stateFor(const std::string& driveId) const
{
    auto found = m_connectionStatePerDriveId.find(driveId);
    if (found == m_connectionStatePerDriveId.end())
        return std::nullopt;
    return found->second;
}

bool ConnectionStatus::hasInternetConnection() const
{
    return m_interfaceEnabled && m_syncEnabled;
}

bool ConnectionStatus::isOnline() const
{
    if (!hasInternetConnection())
        return false;
    if (m_connectionStatePerDriveId.empty())
        return true;
    for (const auto& [driveId, state] : m_connectionStatePerDriveId)
        if (state != ConnectionState::disconnected)
            return true;
    return false;
}

std::vector<std::string> ConnectionStatus::offlineDrivesIds() const
{
    std::vector<std::string> drives;
    for (const auto& [driveId, state] : m_connectionStatePerDriveId)
        if (!hasConnection(state))
            drives.push_back(driveId);
    return drives;
}

bool ConnectionStatus::isAnyConnectionUnstable() const
{
    for (const auto& [driveId, quality] : m_connectionQualityPerDriveId)
        if (quality == ConnectionQuality::unstable && stateFor(driveId) != ConnectionState::disconnected)
            return true;
    return false;
}

bool ConnectionStatus::isConnectionUnstableForDriveId(const std::string& driveId) const
{
    if (stateFor(driveId) == ConnectionState::disconnected)
        return false;
    auto quality = m_connectionQualityPerDriveId.find(driveId);
    return quality != m_connectionQualityPerDriveId.end() && quality->second == ConnectionQuality::unstable;
}

bool ConnectionStatus::hasConnectionForDriveId(const std::string& driveId) const
{
    return hasConnection(stateFor(driveId));
}

bool ConnectionStatus::hasAnyConnectionForDriveId(const std::string& driveId) const
{
    return hasAnyConnection(stateFor(driveId));
}

bool ConnectionStatus::hasLimitedConnectionForDriveId(const std::string& driveId) const
{
    return hasLimitedConnection(stateFor(driveId));
}

const std::shared_ptr<ConnectionMonitor>& ConnectionMonitor::sharedInstance()
{
    static const std::shared_ptr<ConnectionMonitor> instance = create();
    return instance;
}

std::shared_ptr<ConnectionMonitor> ConnectionMonitor::create(DispatchQueuePtr callbackQueue)
{
    return std::shared_ptr<ConnectionMonitor>(new ConnectionMonitor(callbackQueue ? std::move(callbackQueue) : DispatchQueue::main()));
}

ConnectionMonitor::ConnectionMonitor(DispatchQueuePtr callbackQueue)
    : m_syncQueue(DispatchQueue::createSerial(kQueueLabel)),
      m_callbackQueue(std::move(callbackQueue)),
      m_connectionStatus(true, true)
{
}

template <typename Rule>
auto ConnectionMonitor::read(Rule&& rule) const
{
    using Result = decltype(rule(m_connectionStatus));
    Result result{};
    m_syncQueue->sync([&] { result = rule(m_connectionStatus); });
    return result;
}

ConnectionStatus ConnectionMonitor::connectionStatus() const
{
    std::optional<ConnectionStatus> status;
    m_syncQueue->sync([&] { status = m_connectionStatus; });
    return *status;
}

bool ConnectionMonitor::hasInternetConnection() const
{
    return read([](const ConnectionStatus& status) { return status.hasInternetConnection(); });
}

bool ConnectionMonitor::isOnline() const
{
    return read([](const ConnectionStatus& status) { return status.isOnline(); });
}

std::vector<std::string> ConnectionMonitor::offlineDrivesIds() const
{
    return read([](const ConnectionStatus& status) { return status.offlineDrivesIds(); });
}

bool ConnectionMonitor::isInterfaceEnabled() const
{
    return read([](const ConnectionStatus& status) { return status.isInterfaceEnabled(); });
}

bool ConnectionMonitor::isSyncEnabled() const
{
    return read([](const ConnectionStatus& status) { return status.isSyncEnabled(); });
}

bool ConnectionMonitor::isAnyConnectionUnstable() const
{
    return read([](const ConnectionStatus& status) { return status.isAnyConnectionUnstable(); });
}

bool ConnectionMonitor::isConnectionUnstableForDriveId(const std::string& driveId) const
{
    return read([&](const ConnectionStatus& status) { return status.isConnectionUnstableForDriveId(driveId); });
}

bool ConnectionMonitor::hasConnectionForDriveId(const std::string& driveId) const
{
    return read([&](const ConnectionStatus& status) { return status.hasConnectionForDriveId(driveId); });
}

bool ConnectionMonitor::hasAnyConnectionForDriveId(const std::string& driveId) const
{
    return read([&](const ConnectionStatus& status) { return status.hasAnyConnectionForDriveId(driveId); });
}

bool ConnectionMonitor::hasLimitedConnectionForDriveId(const std::string& driveId) const
{
    return read([&](const ConnectionStatus& status) { return status.hasLimitedConnectionForDriveId(driveId); });
}

ConnectionObservationTokenPtr ConnectionMonitor::observe(Callback callback, ConnectionObservationOptions options)
{
    auto observerId = makeUUIDString();
    m_syncQueue->sync([&] { m_observers[observerId] = {options, std::move(callback)}; });
    std::weak_ptr<ConnectionMonitor> weakMonitor = weak_from_this();
    return std::make_shared<ConnectionObservationToken>([weakMonitor, observerId] {
        if (auto monitor = weakMonitor.lock())
            monitor->removeObserver(observerId);
    });
}

ConnectionObservationTokenPtr ConnectionMonitor::observeAll(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::all);
}

ConnectionObservationTokenPtr ConnectionMonitor::observeSyncAvailability(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::syncAvailability);
}

ConnectionObservationTokenPtr ConnectionMonitor::observeConnectionQuality(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::connectionQuality);
}

ConnectionObservationTokenPtr ConnectionMonitor::observeInterfaceAvailability(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::interfaceAvailability);
}

ConnectionObservationTokenPtr ConnectionMonitor::observeDomainConnections(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::domainsConnection);
}

ConnectionObservationTokenPtr ConnectionMonitor::observeInternetConnection(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::internetConnection);
}

void ConnectionMonitor::removeObserver(const std::string& observerId)
{
    m_syncQueue->sync([&] { m_observers.erase(observerId); });
}

template <typename Change>
void ConnectionMonitor::change(ConnectionObservationOptions option, Change&& change)
{
    m_syncQueue->sync([&] {
        ConnectionStatus updated = m_connectionStatus;
        change(updated);
        m_connectionStatus = updated;
        std::vector<Callback> callbacks;
        for (const auto& [observerId, observer] : m_observers)
            if (observer.first.intersection(option) == option)
                callbacks.push_back(observer.second);
        if (callbacks.empty())
            return;
        m_callbackQueue->async([snapshot = std::move(updated), callbacks = std::move(callbacks)] {
            for (const auto& callback : callbacks)
                callback(snapshot);
        });
    });
}

bool ConnectionMonitor::setConnectionStateWithState(long long rawValue, const std::string& driveId)
{
    auto state = connectionStateFromRawValue(rawValue);
    if (!state)
        return false;
    setConnectionState(*state, driveId);
    return true;
}

void ConnectionMonitor::setConnectionState(ConnectionState state, const std::string& driveId)
{
    change(ConnectionObservationOptions::domainsConnection,
           [&](ConnectionStatus& status) { status.m_connectionStatePerDriveId[driveId] = state; });
}

void ConnectionMonitor::setInterfaceAvailabilityWithState(bool available)
{
    change(ConnectionObservationOptions::interfaceAvailability, [&](ConnectionStatus& status) { status.m_interfaceEnabled = available; });
}

void ConnectionMonitor::setSyncAvailabilityWithState(bool enabled)
{
    change(ConnectionObservationOptions::syncAvailability, [&](ConnectionStatus& status) { status.m_syncEnabled = enabled; });
}

bool ConnectionMonitor::setConnectionQualityWithQuality(long long rawValue, const std::string& driveId)
{
    auto quality = connectionQualityFromRawValue(rawValue);
    if (!quality)
        return false;
    setConnectionQuality(*quality, driveId);
    return true;
}

void ConnectionMonitor::setConnectionQuality(ConnectionQuality quality, const std::string& driveId)
{
    change(ConnectionObservationOptions::connectionQuality,
           [&](ConnectionStatus& status) { status.m_connectionQualityPerDriveId[driveId] = quality; });
}
