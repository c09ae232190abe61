// "uiaction_collaboration_action": starts co-editing of the selected file in the chosen partner
// integration. A file larger than the integration accepts gets the file-too-big dialog and an empty reply;
// otherwise a co-editing session starts on the main queue and the reply is {"status": "ok"}. Whether the
// file is still uploading, skipped or locked by someone else is the session's concern.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Components/OpenFileManager/CollaborationPresenting.h"
#include "Platform/Dispatch/DispatchQueue.h"

class DKUIActionService;

// Owner: the service's dispatcher (the service is held weakly: it owns its handlers). Queue: the IPC
// callbacks queue, one call at a time.
class DKUIActionServiceDidClickCollaborationActionHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    // collaboration: the co-editing presentation (dialogs and sessions); none answers every call empty.
    // sessionQueue: where sessions start (the main queue by default).
    DKUIActionServiceDidClickCollaborationActionHandler(std::weak_ptr<DKUIActionService> uiActionService,
                                                        std::shared_ptr<CollaborationPresenting> collaboration,
                                                        DispatchQueuePtr sessionQueue = nullptr);
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKUIActionService> m_uiActionService;
    const std::shared_ptr<CollaborationPresenting> m_collaboration;
    const DispatchQueuePtr m_sessionQueue;
};
