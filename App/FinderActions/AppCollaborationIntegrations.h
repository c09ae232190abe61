// What the co-editing sessions (of the file manager's co-editing action and of the open-file manager) ask
// of the partner integrations: the UI-action service's integrations and file ids, and the invocation
// through a requester without a delegate (the session shows its own outcome). The service and its
// requester are set once they exist: the open-file manager and the co-editing presentation that hold this
// are built before the service.
#pragma once

#include <memory>

#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Platform/Dispatch/Mutex.h"

class DKUIActionService;
class DKUIActionsRequester;

// Thread-safe: all methods. m_mutex guards the service and requester pointers only.
class AppCollaborationIntegrations final : public CollaborationIntegrationsProvider, public PartnerIntegrationInvoker {
public:
    AppCollaborationIntegrations() = default;
    explicit AppCollaborationIntegrations(std::shared_ptr<DKUIActionsRequester> requester);
    void setService(std::weak_ptr<DKUIActionService> service);
    // The requester of the invocations; until it is set an invocation fails ("No requester").
    void setRequester(std::shared_ptr<DKUIActionsRequester> requester);

    // None before the service is set, and without a filter for the drive.
    std::vector<partnerkit::Integration> integrationsForDrive(const Drive& drive, const std::vector<std::string>& paths) override;
    std::optional<std::string> fileIdForPath(const std::string& path, const Drive& drive) override;
    // Every integration defined for the drive (the co-editing options offer those that can co-edit);
    // none before the service is set, and without a filter for the drive.
    std::vector<partnerkit::Integration> definedIntegrationsForDrive(const Drive& drive);
    void invokePartnerIntegration(const PartnerIntegrationInvocation& item, Completion completion) override;

private:
    std::shared_ptr<DKUIActionService> service() const;
    std::shared_ptr<DKUIActionsRequester> requester() const;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::shared_ptr<DKUIActionsRequester> m_requester GUARDED_BY(m_mutex);
    std::weak_ptr<DKUIActionService> m_service GUARDED_BY(m_mutex);
};
