// Decoding the engine's path statuses.
#include "Services/OfflineFoldersService/Handlers/DKOfflineServicePathStatusUpdateNotificationHandler.h"

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"

// Sorts the engine's path codes into statuses, transfer records and unusable paths, then hands
// them on. handleWithService decodes first, logs the unusable paths, gives the statuses to the
// service and fires the transfer lists last, so the service has been called before listeners hear
// of the update.
DKOfflineServicePathStatusUpdateNotificationHandler::PathStatuses DKOfflineServicePathStatusUpdateNotificationHandler::decodePathStatuses(
    const nlohmann::json& paths, std::int64_t locationId)
{
    PathStatuses decoded;
    // An array would otherwise be walked with its indexes "0", "1" taken as paths.
    if (!paths.is_object())
        return decoded;
    auto now = std::chrono::system_clock::now();
    for (const auto& [path, value] : paths.items()) {
        // A value that is not an integer becomes 3, the code without a status, so it ends up in
        // invalid.
        std::int64_t code = value.is_number_integer() ? value.get<std::int64_t>() : 3;
        OfflineTransferProgress record{path, 0, 0, now, locationId, 1, false};
        std::optional<SubscribedPathStatus> status;
        switch (code & 3) {
        case 2: status = SubscribedPathStatus::itemSynced; break;
        case 1: status = SubscribedPathStatus::itemSyncing; break;
        // Bit 8 matters only when the low two bits are 0: 8 is failed and 4 is skipped, but 10
        // (low bits 2) is synced.
        case 0: status = (code & 8) ? SubscribedPathStatus::itemFailed : SubscribedPathStatus::itemSkipped; break;
        default: break;
        }
        // Set for synced, skipped and failed paths, this flag also chooses the finished list
        // below.
        record.started = status && *status != SubscribedPathStatus::itemSyncing;
        if (status)
            decoded.statuses.push_back(SubscribedPath::subscribedPathWithPath(path, *status));
        else
            decoded.invalid.push_back(path);
        (record.started ? decoded.finished : decoded.pending).push_back(std::move(record));
    }
    return decoded;
}

Status DKOfflineServicePathStatusUpdateNotificationHandler::handleWithService(DKOfflineService& service, const std::string&,
                                                                             const nlohmann::json& params)
{
    auto driveId = textOf(params, "drive_id");
    // contains() must come first, since [] on a const json object requires the key to exist.
    std::int64_t location = params.contains("location_id") && params["location_id"].is_number_integer()
                                ? params["location_id"].get<std::int64_t>()
                                : 0;
    auto decoded = decodePathStatuses(params.value("paths", nlohmann::json::object()), location);
    for (const auto& path : decoded.invalid)
        service.logger()->warning("Incorrect sync path status skipped", {{"path", path}});
    service.handleSyncPathStatuses(decoded.statuses, driveId);
    if (service.listenersDispatcher())
        service.listenersDispatcher()->fireEvent(std::make_shared<DKOfflineServicePendingUploadsEvent>(
            driveId, std::move(decoded.pending), std::move(decoded.finished)));
    return {};
}
