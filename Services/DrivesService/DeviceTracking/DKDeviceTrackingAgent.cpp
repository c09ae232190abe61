// Device tracking of mounted drives.
#include "Services/DrivesService/DeviceTracking/DKDeviceTrackingAgent.h"

#include <utility>

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Logger/Logger.h"
#include "Common/SystemInfo/OVSystemInformationProviderFactory.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Services/DrivesService/DeviceTracking/Metrics.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

std::string removingAll(std::string text, const std::string& part)
{
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part))
        text.erase(at, part.size());
    return text;
}
}  // namespace

std::shared_ptr<DKDeviceTrackingAgent> DKDeviceTrackingAgent::agentWithBackendProvider(Collaborators collaborators)
{
    if (!collaborators.timerQueue)
        collaborators.timerQueue = DispatchQueue::main();
    if (!collaborators.workQueue)
        collaborators.workQueue = DispatchQueue::global();
    if (!collaborators.computerName)
        collaborators.computerName = [] { return OVSystemInformationProviderFactory::computerName().value_or(""); };
    if (!collaborators.osVersion)
        collaborators.osVersion = [] { return BuildInfo::osVersion(); };
    return std::shared_ptr<DKDeviceTrackingAgent>(new DKDeviceTrackingAgent(std::move(collaborators)));
}

DKDeviceTrackingAgent::DKDeviceTrackingAgent(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

DKDeviceTrackingAgent::~DKDeviceTrackingAgent()
{
    if (m_trackingTimer)
        m_trackingTimer->cancel();
}

void DKDeviceTrackingAgent::startTrackingDevice(const Drive& drive)
{
    logger()->info("Start tracking for drive", {{"driveId", drive.driveID()}});
    {
        MutexLock lock(m_drivesMutex);
        m_trackedDrives.insert_or_assign(drive.driveID(), drive);
        if (!m_trackingTimer) {
            std::weak_ptr<DKDeviceTrackingAgent> weakSelf = weak_from_this();
            m_trackingTimer = DispatchTimer::create(m_collaborators.timerQueue, m_collaborators.trackingInterval,
                                                    DispatchTimer::Repeat::repeating, [weakSelf] {
                                                        if (auto self = weakSelf.lock())
                                                            self->trackDevices();
                                                    });
            m_trackingTimer->resume();
        }
    }
    trackDrive(drive);
}

void DKDeviceTrackingAgent::stopTrackingDevice(const Drive& drive)
{
    logger()->info("Stopping drive tracking", {{"driveId", drive.driveID()}});
    std::shared_ptr<DispatchTimer> timer;
    {
        MutexLock configurationsLock(m_configurationsMutex);
        MutexLock drivesLock(m_drivesMutex);
        m_drivesConfigurations.erase(drive.driveID());
        m_trackedDrives.erase(drive.driveID());
        if (m_trackedDrives.empty())
            timer = std::move(m_trackingTimer);
    }
    if (timer)
        timer->cancel();
}

void DKDeviceTrackingAgent::updateDeviceConfiguration(std::shared_ptr<const BackendConfiguration> configuration,
                                                      const Drive& drive)
{
    logger()->info("Updated tracked drive configuration", {{"driveId", drive.driveID()}});
    if (!configuration)
        return;
    {
        MutexLock lock(m_configurationsMutex);
        auto stored = m_drivesConfigurations.find(drive.driveID());
        if (stored != m_drivesConfigurations.end() && stored->second->baseURL() == configuration->baseURL() &&
            stored->second->type() == configuration->type())
            return;
        m_drivesConfigurations[drive.driveID()] = std::move(configuration);
    }
    std::optional<Drive> tracked;
    {
        MutexLock lock(m_drivesMutex);
        if (auto found = m_trackedDrives.find(drive.driveID()); found != m_trackedDrives.end())
            tracked = found->second;
    }
    if (tracked)
        trackDrive(*tracked);
}

void DKDeviceTrackingAgent::trackDevices()
{
    std::weak_ptr<DKDeviceTrackingAgent> weakSelf = weak_from_this();
    m_collaborators.workQueue->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto drives = self->trackedDrives();
        for (const auto& drive : drives)
            self->trackDrive(drive);
        self->statsForDrives(drives);
    });
}

bool DKDeviceTrackingAgent::isReachable(const Drive& drive) const
{
    const auto& monitor = m_collaborators.connectionMonitor;
    return monitor && monitor->isInterfaceEnabled() && monitor->hasConnectionForDriveId(drive.driveID());
}

void DKDeviceTrackingAgent::trackDrive(const Drive& drive)
{
    if (!isReachable(drive)) {
        logger()->debug("Cannot track drive as there is no internet connection",
                        {{"driveID", drive.driveUUID}, {"driveName", drive.driveName}});
        return;
    }
    auto deviceInfo = deviceTrackingDataForDrive(drive);
    logger()->debug("Making drive tracking request", {{"driveId", drive.driveID()}, {"deviceInfo", deviceInfo}});
    auto backend = m_collaborators.backendProvider ? m_collaborators.backendProvider->backendForDrive(drive) : nullptr;
    if (!backend) {
        logger()->warning("Error while getting response from drive tracking call", {{"error", "no backend for the drive"}});
        return;
    }
    auto driveId = drive.driveID();
    backend->metadata(
        std::make_shared<TrackDeviceRequest>(deviceInfo, drive.deviceID),
        [driveId](Bytes, ResponsePtr) { logger()->debug("Successful response from drive tracking request", {{"driveId", driveId}}); },
        [](BackendError error, ResponsePtr) {
            logger()->warning("Error while getting response from drive tracking call", {{"error", error.toError().message}});
        });
}

nlohmann::json DKDeviceTrackingAgent::deviceTrackingDataForDrive(const Drive& drive) const
{
    std::shared_ptr<const BackendConfiguration> configuration;
    {
        MutexLock lock(m_configurationsMutex);
        if (auto found = m_drivesConfigurations.find(drive.driveID()); found != m_drivesConfigurations.end())
            configuration = found->second;
    }
    bool appliance = configuration && configuration->type() == BackendType::appliance;
    nlohmann::json details{{"connection", {{"label", "Connection"}, {"value", appliance ? "Vortiq" : "Cloud"}, {"type", "string"}}}};
    if (appliance) {
        details["device"] = {{"label", "Device"}, {"value", removingAll(configuration->baseURL(), "https://")}, {"type", "string"}};
    }
    return {{"Application", "OrvaneDrive"},
            {"clientOs", "macOS"},
            {"deviceType", "OVD"},
            {"dont_retry", true},
            {"supportsRemoteWipe", true},
            {"description", m_collaborators.computerName()},
            {"clientOsVersion", m_collaborators.osVersion()},
            {"clientVersion", m_collaborators.clientVersion},
            {"extendedAttributes", {{"configuration", details}}},
            {"username", drive.username}};
}

void DKDeviceTrackingAgent::statsForDrives(const std::vector<Drive>& drives)
{
    struct Pass {
        Mutex mutex;
        std::vector<std::string> order GUARDED_BY(mutex);
        std::map<std::string, Metrics> metricsByAccount GUARDED_BY(mutex);
    };
    auto pass = std::make_shared<Pass>();
    auto date = std::chrono::system_clock::now();
    auto group = DispatchGroup::create();
    for (const auto& drive : drives) {
        group->enter();
        statsForDrive(drive, date, [pass, group](std::optional<Metrics> metrics, std::optional<Error> error) {
            if (error)
                logger()->error("Error while fetching stats", {{"Error", error->description()}});
            if (metrics && metrics->isValid()) {
                const auto& drive = metrics->drive();
                auto key = drive.actualDomainURLString + (drive.userId ? std::to_string(*drive.userId) : std::string());
                MutexLock lock(pass->mutex);
                auto found = pass->metricsByAccount.find(key);
                if (found != pass->metricsByAccount.end()) {
                    found->second.mergeWithMetrics(*metrics);
                } else {
                    pass->order.push_back(key);
                    pass->metricsByAccount.emplace(key, std::move(*metrics));
                }
            }
            group->leave();
        });
    }
    std::weak_ptr<DKDeviceTrackingAgent> weakSelf = weak_from_this();
    group->notify(m_collaborators.workQueue, [weakSelf, pass] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        MutexLock lock(pass->mutex);
        for (const auto& key : pass->order) {
            const auto& metrics = pass->metricsByAccount.at(key);
            auto backend = self->m_collaborators.backendProvider ? self->m_collaborators.backendProvider->backendForDrive(metrics.drive())
                                                                  : nullptr;
            if (!backend)
                continue;
            auto domain = metrics.drive().actualDomainURLString;
            backend->metadata(
                std::make_shared<StatsRequest>(metrics),
                [domain](Bytes, ResponsePtr) { logger()->debug("Successful response from drive metrix request", {{"domain", domain}}); },
                [](BackendError error, ResponsePtr) {
                    logger()->warning("Error while getting response from drive metrics call", {{"error", error.toError().message}});
                });
        }
    });
}

void DKDeviceTrackingAgent::statsForDrive(const Drive& drive, std::chrono::system_clock::time_point date, StatsCompletion completion)
{
    if (!isReachable(drive)) {
        logger()->debug("Cannot fetch device stats as there is no internet connection",
                        {{"driveID", drive.driveUUID}, {"driveName", drive.driveName}});
        completion(std::nullopt, std::nullopt);
        return;
    }
    if (!m_collaborators.desktopSyncManager) {
        completion(std::nullopt, std::nullopt);
        return;
    }
    m_collaborators.desktopSyncManager->fetchStatsForDrive(
        drive,
        [drive, date, completion](const nlohmann::json& statistics) {
            if (statistics.is_object())
                completion(Metrics(drive, date, statistics), std::nullopt);
            else
                completion(std::nullopt, std::nullopt);
        },
        [drive, completion](const Error& error) {
            logger()->debug("Cannot fetch device stats", {{"driveID", drive.driveUUID}, {"driveName", drive.driveName}});
            completion(std::nullopt, error);
        });
}

bool DKDeviceTrackingAgent::isTracking() const
{
    MutexLock lock(m_drivesMutex);
    return m_trackingTimer != nullptr;
}

std::vector<Drive> DKDeviceTrackingAgent::trackedDrives() const
{
    MutexLock lock(m_drivesMutex);
    std::vector<Drive> drives;
    for (const auto& [id, drive] : m_trackedDrives)
        drives.push_back(drive);
    return drives;
}
