// What the open-file pipeline and the co-editing session need of the partner integrations (the UI-action
// service answers it): the integrations of a document and its file id, and the invocation of one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "PartnerIntegrations/Integration.h"
#include "Platform/Error.h"

// Thread-safe: all methods. Both may block briefly (a cached answer or a bounded request).
class CollaborationIntegrationsProvider {
public:
    virtual ~CollaborationIntegrationsProvider() = default;
    virtual std::vector<partnerkit::Integration> integrationsForDrive(const Drive& drive, const std::vector<std::string>& paths) = 0;
    // The cloud's file id of the path; none when the cloud does not know it.
    virtual std::optional<std::string> fileIdForPath(const std::string& path, const Drive& drive) = 0;
};

// The request that invokes a partner integration for files (an InvokePartnerIntegrationActionItem).
struct PartnerIntegrationInvocation {
    std::string integrationId;
    std::string appId;
    std::shared_ptr<Drive> drive;
    std::vector<std::string> fileIds;
    std::vector<std::string> folderIds;
};

// Thread-safe: all methods; the completion runs once, on any queue.
class PartnerIntegrationInvoker {
public:
    using Completion = std::function<void(std::optional<std::string> address, std::optional<Error> error)>;
    virtual ~PartnerIntegrationInvoker() = default;
    virtual void invokePartnerIntegration(const PartnerIntegrationInvocation& item, Completion completion) = 0;
};
