#include "Services/UIActionService/DKUIActionService.h"

#include <future>
#include <set>

#include "Common/CloudPath/CloudPath.h"
#include "PartnerIntegrations/FilterConfiguration.h"
#include "PartnerIntegrations/IntegrationsFilter.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/UIActionService/Permissions/DKFileSystemItemDescription.h"
#include "Services/UIActionService/Strings/FinderExtensionStrings.h"

std::shared_ptr<DKUIActionService> DKUIActionService::create(Collaborators collaborators)
{
    std::shared_ptr<DKUIActionService> service(new DKUIActionService(std::move(collaborators)));
    if (service->m_collaborators.connectionMonitor) {
        std::weak_ptr<DKUIActionService> weakService = service;
        service->m_connectionObservationToken = service->m_collaborators.connectionMonitor->observeInternetConnection(
            [weakService](const ConnectionStatus& status) {
                if (auto self = weakService.lock())
                    self->networkChanged(status.isInterfaceEnabled());
            });
    }
    if (service->m_collaborators.listenersDispatcher)
        service->m_collaborators.listenersDispatcher->addListener(service, OVEventType::of<DrivesServiceMountedDriveEvent>());
    return service;
}

DKUIActionService::DKUIActionService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? m_collaborators.logger : Logger::sharedLogger())
{
}

Status DKUIActionService::start()
{
    {
        MutexLock lock(m_mutex);
        if (m_timerStarted)
            return makeUnexpected(Error::make(kErrorDomain, -1, "Service is already running.",
                                              {{Error::kDebugDescriptionKey, "Service is already running."}}));
        m_timerStarted = true;
        std::weak_ptr<DKUIActionService> weakSelf = weak_from_this();
        // The refresh only starts the loading, which moves to the global queue itself.
        m_timer = DispatchTimer::create(DispatchQueue::global(), m_collaborators.loadIntegrationsInterval,
                                        DispatchTimer::Repeat::repeating, [weakSelf] {
                                            if (auto self = weakSelf.lock())
                                                self->loadIntegrations();
                                        });
        m_timer->resume();
    }
    loadIntegrations();
    return {};
}

Status DKUIActionService::stop()
{
    std::shared_ptr<DispatchTimer> timer;
    {
        MutexLock lock(m_mutex);
        if (!m_timerStarted)
            return makeUnexpected(Error::make(kErrorDomain, -1, "Service is already stopped.",
                                              {{Error::kDebugDescriptionKey, "Service is already stopped."}}));
        m_timerStarted = false;
        timer = std::move(m_timer);
    }
    if (timer)
        timer->cancel();  // outside the lock: cancel waits for a run in progress
    return {};
}

void DKUIActionService::endQuestions()
{
    if (!m_questionsEnded.exchange(true))
        m_logger->info("The application is ending: calls no longer wait for the cloud's answers");
}

DKUIActionService::ServiceStatus DKUIActionService::status() const
{
    MutexLock lock(m_mutex);
    return m_timerStarted ? ServiceStatus::running : ServiceStatus::stopped;
}

void DKUIActionService::networkChanged(bool interfaceEnabled)
{
    // A refusal (already running, already stopped) changes nothing here.
    if (interfaceEnabled) {
        m_logger->debug("[DKUIActionService] Network is reachable.");
        (void)start();
    } else {
        m_logger->debug("[DKUIActionService] Network is not reachable - clearing permissions cache");
        if (m_collaborators.permissionsFetcher)
            m_collaborators.permissionsFetcher->clearCache();
        (void)stop();
    }
}

std::shared_ptr<Drive> DKUIActionService::mountedDriveForDriveId(const std::string& driveId) const
{
    if (driveId.empty() || !m_collaborators.drivesSource)
        return nullptr;
    for (auto& drive : m_collaborators.drivesSource->mountedDrives())
        if (drive && drive->driveID() == driveId)
            return drive;
    return nullptr;
}

std::optional<std::string> DKUIActionService::fileIdForPath(const std::string& path, bool isFolder, const Drive& drive) const
{
    if (m_collaborators.permissionsFetcher) {
        for (const auto& item : fileSystemItemsForDrive(drive, {path}))
            if (item->path() == path)
                return item->id().empty() ? std::nullopt : std::optional<std::string>(item->id());
        return std::nullopt;
    }
    if (!m_collaborators.itemIdentifiers)
        return std::nullopt;
    auto identifier = m_collaborators.itemIdentifiers->itemIdForPath(drive, path, isFolder);
    if (identifier && identifier->empty())
        return std::nullopt;
    return identifier;
}

std::optional<nlohmann::json> DKUIActionService::didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                                std::optional<Error>& error)
{
    return m_remoteCallsDispatcher.dispatchEventWithName(method, params, &error);
}

bool DKUIActionService::isOpenableAddress(const std::string& address)
{
    if (!DKUIActionsRequester::isAbsoluteAddress(address))
        return false;
    auto separator = address.find("://");
    std::string scheme = address.substr(0, separator);
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto hostStart = separator + 3;
    auto hostEnd = address.find_first_of("/?#", hostStart);
    std::string authority = address.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (authority.find('@') != std::string::npos || authority.front() == '-')
        return false;  // no credentials in an address the browser is given
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    std::string host = authority.starts_with("[") ? authority.substr(0, authority.find(']') + 1)
                                                  : authority.substr(0, authority.find(':'));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

void DKUIActionService::actionRequesterDidSucceed(DKUIActionsRequester&, DKUIActionType action,
                                                  const std::shared_ptr<Drive>& drive, const DKUIActionInfo& info)
{
    auto& presenter = *m_collaborators.presenter;
    switch (action) {
    case DKUIActionType::copyLink:
        if (info.copyLink) {
            info.copyLink->createPasteboard(*m_collaborators.pasteboard);
            if (info.copyLink->settings())
                presenter.postAccessWithSettings(*info.copyLink->settings(), drive ? drive->domainURLString : "");
        }
        return;
    case DKUIActionType::copyDirectLink:
        if (info.copyDirectLink) {
            info.copyDirectLink->createPasteboard(*m_collaborators.pasteboard);
            presenter.postAccessWithLink();
        }
        return;
    case DKUIActionType::invokePartnerIntegration:
    case DKUIActionType::viewInCloud:
    case DKUIActionType::share:
        if (!info.link || info.link->empty())
            return;
        if (!isOpenableAddress(*info.link)) {
            m_logger->warning("The page of a file-manager action is not opened: not an https address",
                              {{"action", toString(action)}});
            return;
        }
        presenter.openAddress(*info.link);
        return;
    }
}

void DKUIActionService::actionRequesterDidFail(DKUIActionsRequester&, DKUIActionType action,
                                               const std::shared_ptr<Drive>&, const Error& error)
{
    auto& presenter = *m_collaborators.presenter;
    if (error.domain == DKUIActionsRequester::kErrorDomain && error.code == DKUIActionsRequester::kNoConnectionCode) {
        presenter.postGoOnline();
        return;
    }
    switch (action) {
    case DKUIActionType::copyLink:
        presenter.postUnableToCreateLink(error);
        return;
    case DKUIActionType::copyDirectLink:
        presenter.postUnableToCreateDirectLink(error);
        return;
    case DKUIActionType::invokePartnerIntegration:
        presenter.showAlert(FinderExtensionStrings::failedToOpenViaPartnerApp(), error.localizedDescription());
        return;
    case DKUIActionType::viewInCloud:
        presenter.showAlert(FinderExtensionStrings::failedToGeneratePreview(), error.localizedDescription());
        return;
    case DKUIActionType::share:
        presenter.showAlert(FinderExtensionStrings::failedToViewLinkOptions(), error.localizedDescription());
        return;
    }
}

std::string DKUIActionService::storageKeyForDrive(const std::string& driveId)
{
    return std::string(kStorageKeyPrefix) + "-" + driveId;
}

void DKUIActionService::registerObserver(IntegrationsObserver observer)
{
    MutexLock lock(m_observersMutex);
    m_observers.push_back(std::move(observer));
}

void DKUIActionService::loadIntegrations()
{
    std::weak_ptr<DKUIActionService> weakSelf = weak_from_this();
    DispatchQueue::global()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->m_collaborators.drivesSource)
            return;
        // One drive per account: the drives of one user on one domain share their definitions.
        std::set<std::pair<std::string, std::optional<std::uint64_t>>> accounts;
        for (const auto& drive : self->m_collaborators.drivesSource->configuredDrives())
            if (drive && accounts.emplace(drive->domain(), drive->userId).second)
                self->loadIntegrationsForDriveNow(drive);
    });
}

void DKUIActionService::loadIntegrationsForDrive(const std::shared_ptr<Drive>& drive)
{
    if (drive)
        loadIntegrationsForDriveNow(drive);
}

std::shared_ptr<DKLockedIntegrationsFilter> DKUIActionService::makeFilter(const std::string& domain,
                                                                          const nlohmann::json& definitions, Logger& logger)
{
    auto configuration = std::make_shared<const partnerkit::IntegrationsFilterConfiguration>(domain, definitions);
    auto filter = partnerkit::IntegrationsFilter::create(configuration);
    if (!filter) {
        logger.error("Failed to initialise IntegrationsFilter", filter.error().toJson());
        return nullptr;
    }
    return std::make_shared<DKLockedIntegrationsFilter>(std::move(*filter));
}

void DKUIActionService::loadIntegrationsForDriveNow(const std::shared_ptr<Drive>& drive)
{
    auto key = storageKeyForDrive(drive->driveID());
    if (!integrationsFilterForDrive(drive->driveID()) && m_collaborators.dataStorage) {
        if (auto stored = m_collaborators.dataStorage->loadObject(key)) {
            auto json = stored->toJson();
            if (json && json->is_object()) {
                auto definitions = json->value("definitions", nlohmann::json());
                if (auto filter = makeFilter(json->value("domain", std::string()), definitions, *m_logger))
                    updateIntegrationsFilter(filter, *drive);
            } else {
                m_logger->error("Failed to initialise IntegrationsFilter", {{"driveId", drive->driveID()}});
            }
        }
    }
    if (!m_collaborators.partnerIntegrationsFetcher)
        return;
    std::weak_ptr<DKUIActionService> weakSelf = weak_from_this();
    std::shared_ptr<Logger> logger = m_logger;
    m_collaborators.partnerIntegrationsFetcher->fetchIntegrationsForDrive(
        *drive, [weakSelf, logger, drive](std::optional<nlohmann::json> definitions, std::optional<Error> error) {
            if (error || !definitions) {
                logger->warning("Error fetching integrations", error ? error->toJson() : nlohmann::json());
                return;
            }
            if (auto self = weakSelf.lock())
                self->definitionsArrived(drive, *definitions);
        });
}

void DKUIActionService::definitionsArrived(const std::shared_ptr<Drive>& drive, const nlohmann::json& definitions)
{
    if (m_collaborators.dataStorage) {
        auto value = KeyedArchiveValue::fromJson(nlohmann::json{{"domain", drive->domainURLString}, {"definitions", definitions}});
        Status saved = value ? m_collaborators.dataStorage->saveObject(*value, storageKeyForDrive(drive->driveID()))
                             : Status(makeUnexpected(value.error()));
        if (!saved)
            m_logger->error("Failed to save integrations", saved.error().toJson());
    }
    auto filter = makeFilter(drive->domainURLString, definitions, *m_logger);
    if (!filter)
        return;  // the old filter stays
    updateIntegrationsFilter(filter, *drive);
    notifyIntegrationsUpdatedForDrive(*drive);
}

std::shared_ptr<DKLockedIntegrationsFilter> DKUIActionService::integrationsFilterForDrive(const std::string& driveId) const
{
    MutexLock lock(m_filtersMutex);
    auto found = m_integrationFilters.find(driveId);
    return found == m_integrationFilters.end() ? nullptr : found->second;
}

void DKUIActionService::updateIntegrationsFilter(std::shared_ptr<DKLockedIntegrationsFilter> filter, const Drive& drive)
{
    auto drives = m_collaborators.drivesSource ? m_collaborators.drivesSource->configuredDrives()
                                               : std::vector<std::shared_ptr<Drive>>{};
    MutexLock lock(m_filtersMutex);
    for (const auto& configured : drives)
        if (configured && configured->domain() == drive.domain() && configured->userId == drive.userId)
            m_integrationFilters[configured->driveID()] = filter;
}

void DKUIActionService::notifyIntegrationsUpdatedForDrive(const Drive& drive)
{
    std::vector<IntegrationsObserver> observers;
    {
        MutexLock lock(m_observersMutex);
        observers = m_observers;
    }
    for (const auto& observer : observers)
        observer(integrationsForDrive(drive), drive);
}

std::optional<std::vector<partnerkit::Integration>> DKUIActionService::integrationsForDrive(const Drive& drive)
{
    auto filter = integrationsFilterForDrive(drive.driveID());
    if (!filter)
        return std::nullopt;
    auto defined = filter->integrations();
    if (!defined) {
        m_logger->error("Failed to get integrations for drive", {{"driveId", drive.driveID()}, {"error", defined.error().message}});
        return std::nullopt;
    }
    return defined->contextMenu;
}

std::optional<std::vector<partnerkit::Integration>> DKUIActionService::integrationsForDrive(const Drive& drive,
                                                                                            const std::vector<std::string>& paths)
{
    auto filter = integrationsFilterForDrive(drive.driveID());
    if (!filter)
        return std::nullopt;
    auto items = fileSystemItemsForDrive(drive, paths);
    {
        MutexLock lock(m_filtersMutex);
        m_currentSelectedItems[drive.driveID()] = items;
    }
    auto answer = items.size() == 1 ? filter->integrationsForItem(items.front()) : filter->integrationsForSelection(items);
    if (!answer) {
        m_logger->error("Failed to get integrations for paths", {{"driveId", drive.driveID()}, {"error", answer.error().message}});
        return std::nullopt;
    }
    return answer->contextMenu;
}

DKUIActionService::FileSystemItems DKUIActionService::fileSystemItemsForDrive(const Drive& drive,
                                                                              const std::vector<std::string>& paths) const
{
    FileSystemItems items;
    if (!m_collaborators.permissionsFetcher || paths.empty())
        return items;
    auto promise = std::make_shared<std::promise<DKPermissionsFetcher::Result>>();
    auto future = promise->get_future();
    m_collaborators.permissionsFetcher->permissionsForPaths(
        paths, drive, [promise](DKPermissionsFetcher::Result result) { promise->set_value(std::move(result)); });
    if (!waitForAnswer(future, kPermissionsTimeout)) {
        m_logger->warning("The permission metadata of the selected items did not arrive in time", {{"driveId", drive.driveID()}});
        return items;
    }
    auto result = future.get();
    for (const auto& path : paths) {
        auto parent = result.find(CloudPath::parent(path));
        if (parent == result.end() || !parent->second.is_object())
            continue;
        auto children = parent->second.find("children");
        if (children == parent->second.end() || !children->is_object())
            continue;
        auto child = children->find(path);
        if (child == children->end())
            continue;
        items.push_back(DKFileSystemItemDescription::itemWithPath(path, *child, parent->second, *m_logger));
    }
    return items;
}

DKUIActionService::FileSystemItems DKUIActionService::currentSelectedItems(const std::string& driveId) const
{
    MutexLock lock(m_filtersMutex);
    auto found = m_currentSelectedItems.find(driveId);
    return found == m_currentSelectedItems.end() ? FileSystemItems{} : found->second;
}

void DKUIActionService::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (auto mounted = std::dynamic_pointer_cast<const DrivesServiceMountedDriveEvent>(event); mounted && mounted->drive)
        loadIntegrationsForDrive(mounted->drive);
}
