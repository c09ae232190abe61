/*
 * Plays a connection monitor whose state comes from the test scenario. The mock holds the sync
 * status and the unstable flag under m_mutex, while a real ConnectionMonitor, m_observers, keeps
 * the observations and is fed the connected and sync states. Changes enter through
 * setSyncAvailability or applyStep: each stores the new state first and then passes it on without
 * the lock, so code called back can read the new values.
 */
#include "App/TestHarness/ConnectionMonitorMock.h"

#include "Common/Logger/Logger.h"
#include "Components/UIKit/TestHarness/Scenario.h"

OVSyncStatusInfo ConnectionMonitorMock::defaultStatusInfo()
{
    // In order: uploading, remaining bytes, error, all skipped files, new skipped files,
    // connected, limited access, sync disabled, syncing. So the default is connected, with sync
    // enabled and idle.
    return OVSyncStatusInfo(0, 0, SyncError::none, 0, 0, true, false, false, false);
}

std::shared_ptr<ConnectionMonitorMock> ConnectionMonitorMock::create(const Scenario& scenario, DispatchQueuePtr callbackQueue)
{
    // The scenario must have a status scenario; the pointer is not checked here.
    const auto& status = *scenario.statusScenario();
    // The status scenario checked the status when it was decoded.
    auto info = OVSyncStatusInfo::decode(status.statusInfo).value_or(defaultStatusInfo());
    return std::shared_ptr<ConnectionMonitorMock>(new ConnectionMonitorMock(info, status.unstableConnection, status.steps, std::move(callbackQueue)));
}

ConnectionMonitorMock::ConnectionMonitorMock(OVSyncStatusInfo status, bool unstable, std::vector<ScenarioStep> steps,
                                             DispatchQueuePtr callbackQueue)
    : m_observers(ConnectionMonitor::create(std::move(callbackQueue))), m_steps(std::move(steps)), m_status(status), m_unstable(unstable)
{
    // No observer yet: these only set the snapshot the first change starts from.
    m_observers->setInterfaceAvailabilityWithState(status.connected());
    m_observers->setSyncAvailabilityWithState(!status.syncDisabled());
}

OVSyncStatusInfo ConnectionMonitorMock::statusInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void ConnectionMonitorMock::setSyncAvailability(bool enabled)
{
    OVSyncStatusInfo status = statusInfo();
    // The status is rebuilt whole with one value changed. It stores "disabled", so enabled is
    // negated: setSyncAvailability(false) stores true.
    status = OVSyncStatusInfo(status.uploading(), status.remainingBytes(), status.syncError(), status.allSkippedFiles(),
                              status.newSkippedFiles(), status.connected(), status.limitedAccess(), !enabled, status.syncing());
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
    }
    // This path informs the observers but does not call the status listener; applyStep does both.
    m_observers->setSyncAvailabilityWithState(enabled);
}

// Applies one step in full or not at all: the status is decoded before anything is stored, so a
// bad status leaves the unstable flag unchanged too. A step with neither key keeps the state and
// still calls the listener.
bool ConnectionMonitorMock::applyStep(const nlohmann::json& step)
{
    auto status = statusInfo();
    if (step.contains("statusInfo")) {
        const auto& fields = step["statusInfo"];
        // The step's fields are laid over the present status, so a step needs to name just what
        // changes. A key that the encoded status does not have is ignored.
        nlohmann::json merged = status.encode();
        if (fields.is_object())
            for (const auto& [key, value] : fields.items())
                if (merged.contains(key))
                    merged[key] = value;
        // A "statusInfo" that is not an object is refused here, as is a merged status that does
        // not decode.
        auto decoded = fields.is_object() ? OVSyncStatusInfo::decode(merged) : std::nullopt;
        if (!decoded) {
            Logger::sharedLogger()->error("Test scenario: a status step does not make a sync status; nothing changes",
                                          {{"step", step.dump()}});
            return false;
        }
        status = *decoded;
    }
    // A missing or non-boolean value keeps the present flag. This is read before the lock below is
    // taken, because isAnyConnectionUnstable locks the same non-recursive mutex.
    const bool unstable = step.contains("unstableConnection") && step["unstableConnection"].is_boolean()
                              ? step["unstableConnection"].get<bool>()
                              : isAnyConnectionUnstable();
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_unstable = unstable;
    }
    m_observers->setInterfaceAvailabilityWithState(status.connected());
    m_observers->setSyncAvailabilityWithState(!status.syncDisabled());
    statusChanged(status);
    return true;
}

void ConnectionMonitorMock::scheduleSteps(const ScenarioScheduler& scheduler)
{
    // The weak reference lets the monitor be released while steps are pending; those steps then do
    // nothing.
    std::weak_ptr<ConnectionMonitorMock> weakSelf = weak_from_this();
    ScenarioSteps::schedule(m_steps, scheduler, [weakSelf](const nlohmann::json& step) {
        if (auto self = weakSelf.lock())
            self->applyStep(step);
    });
}

void ConnectionMonitorMock::setStatusListener(std::function<void(const OVSyncStatusInfo&)> listener)
{
    // One listener is held: a new one replaces the last, and an empty function turns the calls
    // off.
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void ConnectionMonitorMock::statusChanged(const OVSyncStatusInfo& status)
{
    std::function<void(const OVSyncStatusInfo&)> listener;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that it runs without the lock, on the thread that applied the change. It may
        // then call statusInfo() or set another listener without a deadlock.
        listener = m_listener;
    }
    if (listener)
        listener(status);
}

bool ConnectionMonitorMock::hasInternetConnection() const
{
    auto status = statusInfo();
    // Needs both states: while connected with sync disabled this is false, although isOnline() is
    // true.
    return status.connected() && !status.syncDisabled();
}

bool ConnectionMonitorMock::isOnline() const { return isInterfaceEnabled(); }

bool ConnectionMonitorMock::isInterfaceEnabled() const { return statusInfo().connected(); }

bool ConnectionMonitorMock::isSyncEnabled() const { return !statusInfo().syncDisabled(); }

bool ConnectionMonitorMock::isAnyConnectionUnstable() const
{
    std::lock_guard lock(m_mutex);
    return m_unstable;
}

// The drive id is ignored: limited access is one flag for the whole status.
bool ConnectionMonitorMock::hasLimitedConnectionForDriveId(const std::string&) const { return statusInfo().limitedAccess(); }

ConnectionObservationTokenPtr ConnectionMonitorMock::observe(Callback callback, ConnectionObservationOptions options)
{
    // Registers with the inner monitor, so a callback depends on the states that
    // setSyncAvailability and applyStep pass to it. The observe variants below differ just in the
    // option they hand over.
    return m_observers->observe(std::move(callback), options);
}

ConnectionObservationTokenPtr ConnectionMonitorMock::observeAll(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::all);
}

ConnectionObservationTokenPtr ConnectionMonitorMock::observeSyncAvailability(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::syncAvailability);
}

ConnectionObservationTokenPtr ConnectionMonitorMock::observeConnectionQuality(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::connectionQuality);
}

ConnectionObservationTokenPtr ConnectionMonitorMock::observeInterfaceAvailability(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::interfaceAvailability);
}

ConnectionObservationTokenPtr ConnectionMonitorMock::observeDomainConnections(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::domainsConnection);
}

ConnectionObservationTokenPtr ConnectionMonitorMock::observeInternetConnection(Callback callback)
{
    return observe(std::move(callback), ConnectionObservationOptions::internetConnection);
}
