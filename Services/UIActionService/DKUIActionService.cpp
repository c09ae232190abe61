#include "Services/UIActionService/DKUIActionService.h"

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
    return service;
}

DKUIActionService::DKUIActionService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? m_collaborators.logger : Logger::sharedLogger())
{
}

Status DKUIActionService::start()
{
    MutexLock lock(m_mutex);
    if (m_timerStarted)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Service is already running.",
                                          {{Error::kDebugDescriptionKey, "Service is already running."}}));
    m_timerStarted = true;
    return {};
}

Status DKUIActionService::stop()
{
    MutexLock lock(m_mutex);
    if (!m_timerStarted)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Service is already stopped.",
                                          {{Error::kDebugDescriptionKey, "Service is already stopped."}}));
    m_timerStarted = false;
    return {};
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
