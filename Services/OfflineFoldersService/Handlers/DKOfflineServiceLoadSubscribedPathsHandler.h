// "offline_loadSubscribedPaths" {"driveId"}: {"driveId", "subscribedPaths": [{"path", "status"}...]}, the
// drive's subscriptions in the service's order (an empty list without any).
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

// Reads the drive's subscriptions from the service and answers with them in dictionary form,
// changing nothing. Unlike the reply for all synced paths, this one carries no "status" key and no
// "no data" form.
class DKOfflineServiceLoadSubscribedPathsHandler final : public DKOfflineServiceCallHandler {
public:
    static constexpr const char* kMethodName = OVOfflineEvent::loadSubscribedPaths.data();

    explicit DKOfflineServiceLoadSubscribedPathsHandler(std::weak_ptr<DKOfflineService> service)
        : DKOfflineServiceCallHandler(kMethodName, std::move(service))
    {
    }

private:
    nlohmann::json replyTo(const std::shared_ptr<DKOfflineService>& service, const nlohmann::json& params) override
    {
        auto driveId = textOf(params, "driveId");
        // A gone service gives an explicit empty array, so "subscribedPaths" is a list in either
        // case and the caller can loop over it unchecked.
        return {{"driveId", driveId},
                {"subscribedPaths", service ? dictionariesWithPaths(service->subscribedPathsForDriveID(driveId))
                                            : nlohmann::json::array()}};
    }
};
