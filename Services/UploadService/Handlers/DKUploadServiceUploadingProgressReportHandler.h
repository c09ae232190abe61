// The daemons' two upload reports: "upload_didReceiveInitialProgress" (a snapshot) and
// "upload_didReceiveProgress" (changes); both are answered {"status": "ok"}.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPCNames/OVUploadEvent.h"

class DKUploadService;

// Holds the service weakly (the service owns its handlers). Called on the server's callbacks queue.
class DKUploadServiceUploadingProgressReportHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    static constexpr const char* kInitialProgress = OVUploadEvent::didReceiveInitialProgress.data();
    static constexpr const char* kProgress = OVUploadEvent::didReceiveProgress.data();

    explicit DKUploadServiceUploadingProgressReportHandler(std::weak_ptr<DKUploadService> service) : m_service(std::move(service)) {}

    bool canHandleEventWithName(const std::string& name) override { return name == kInitialProgress || name == kProgress; }
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::weak_ptr<DKUploadService> m_service;
};
