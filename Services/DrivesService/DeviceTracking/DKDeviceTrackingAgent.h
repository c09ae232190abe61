// Keeps the service informed about this computer while drives are mounted: a device-information request
// for a drive when it is mounted and when its backend switches between the cloud and an appliance, and
// every 15 minutes for every mounted drive, together with one metrics pass (the sync engine's statistics
// of each drive, summed per account).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Error.h"
#include "Services/DrivesService/DrivesCollaborators.h"
#include "Platform/Dispatch/Mutex.h"

class OVBackendProvider;
class OVConnectionMonitorProtocol;

// The sync engine's "stats" call for a drive ({"drive_id"}); success gets the engine's answer.
// Thread-safe: all methods.
class DKDriveStatsProviding {
public:
    virtual ~DKDriveStatsProviding() = default;
    virtual void fetchStatsForDrive(const Drive& drive, std::function<void(const nlohmann::json& statistics)> success,
                                    std::function<void(const Error& error)> failure) = 0;
};

// Owner: the drives service's factory (std::shared_ptr; the timer and the requests hold it weakly).
// Thread-safe: m_configurationsMutex guards the configurations, m_drivesMutex the tracked drives and the
// timer (the configurations' lock is taken first when both are needed); no lock is held while a request
// is built or sent. Timer ticks arrive on the timer queue and the work moves to the work queue.
class DKDeviceTrackingAgent final : public DKDeviceTracking, public std::enable_shared_from_this<DKDeviceTrackingAgent> {
public:
    static constexpr std::chrono::seconds kTrackingInterval{900};

    struct Collaborators {
        std::shared_ptr<OVBackendProvider> backendProvider;
        std::shared_ptr<DKDriveStatsProviding> desktopSyncManager;  // none: no metrics
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::string clientVersion;  // the short version, "-" and the build number when there is one
        std::function<std::string()> computerName;  // none: the machine's pretty host name
        std::function<std::string()> osVersion;     // none: BuildInfo::osVersion
        DispatchQueuePtr timerQueue;                // none: the main queue
        DispatchQueuePtr workQueue;                 // none: the global queue
        std::chrono::steady_clock::duration trackingInterval = kTrackingInterval;
    };

    static std::shared_ptr<DKDeviceTrackingAgent> agentWithBackendProvider(Collaborators collaborators);
    ~DKDeviceTrackingAgent() override;

    void startTrackingDevice(const Drive& drive) override;
    void stopTrackingDevice(const Drive& drive) override;
    // The drive's backend now is this one; a changed configuration of a tracked drive is reported at once.
    void updateDeviceConfiguration(std::shared_ptr<const BackendConfiguration> configuration, const Drive& drive);

    // One tick: device information for every tracked drive, then one metrics pass (on the work queue).
    void trackDevices();
    void trackDrive(const Drive& drive);
    nlohmann::json deviceTrackingDataForDrive(const Drive& drive) const;
    void statsForDrives(const std::vector<Drive>& drives);
    using StatsCompletion = std::function<void(std::optional<class Metrics> metrics, std::optional<Error> error)>;
    void statsForDrive(const Drive& drive, std::chrono::system_clock::time_point date, StatsCompletion completion);

    bool isTracking() const;
    std::vector<Drive> trackedDrives() const;

private:
    explicit DKDeviceTrackingAgent(Collaborators collaborators);
    bool isReachable(const Drive& drive) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
    mutable Mutex m_configurationsMutex;
    std::map<std::string, std::shared_ptr<const BackendConfiguration>> m_drivesConfigurations GUARDED_BY(m_configurationsMutex);
    mutable Mutex m_drivesMutex;
    std::map<std::string, Drive> m_trackedDrives GUARDED_BY(m_drivesMutex);
    std::shared_ptr<DispatchTimer> m_trackingTimer GUARDED_BY(m_drivesMutex);
};
