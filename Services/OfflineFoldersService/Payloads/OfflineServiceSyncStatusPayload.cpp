// Decoding of the engine's sync status report, in the order its members are read.
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncStatusPayload.h"

#include "Services/OfflineFoldersService/Payloads/OfflinePayloadDecoding.h"

namespace {
using Transfers = std::vector<OfflineServiceSyncTransferPayload>;

// "upload" or "download": a member that is missing or not an object reads as nothing to transfer.
Status readTransfers(const nlohmann::json& params, const char* key, std::int64_t& remaining, Transfers& ongoing)
{
    // Writes straight into the caller's fields. On an early return they keep their earlier values,
    // so the payload's defaults stand for an absent direction.
    auto found = params.find(key);
    if (found == params.end() || !found->is_object())
        return {};
    // Lenient about absence, strict about type: without "remaining" the count is 0, but a text
    // such as "12" fails the report.
    remaining = TRY(OfflinePayloadDecoding::optionalInteger(*found, "remaining")).value_or(0);
    auto list = found->find("ongoing");
    if (list == found->end() || list->is_null())
        return {};
    if (!list->is_array())
        return makeUnexpected(OfflinePayloadDecoding::error(std::string(key) + ".ongoing", "not an array"));
    // One malformed transfer fails the whole report. Those already appended do no harm, because
    // the payload being filled is then discarded.
    for (const auto& transfer : *list)
        ongoing.push_back(TRY(OfflineServiceSyncTransferPayload::decodeFrom(transfer)));
    return {};
}
}

// Fills a local payload step by step and returns the first error met, so a half-read report never
// reaches the caller. Only batch_id and drive_id are required; the rest falls back to defaults.
Expected<OfflineServiceSyncStatusPayload> OfflineServiceSyncStatusPayload::payloadFromParams(const nlohmann::json& params)
{
    if (!params.is_object())
        return makeUnexpected(OfflinePayloadDecoding::error("params", "not an object"));
    OfflineServiceSyncStatusPayload payload;
    // Zero is accepted as a batch id; only a missing or null one is refused here.
    auto batch = params.find("batch_id");
    if (batch == params.end() || batch->is_null())
        return makeUnexpected(OfflinePayloadDecoding::error("batch_id", "missing"));
    payload.m_batchId = TRY(OfflinePayloadDecoding::integer(*batch, "batch_id"));
    auto drive = params.find("drive_id");
    if (drive == params.end() || !drive->is_string())
        return makeUnexpected(OfflinePayloadDecoding::error("drive_id", "missing or not a text"));
    payload.m_driveId = drive->get<std::string>();

    // Typical of a batch still under way is a report without this member: the status keeps its
    // default and the path list stays empty.
    auto end = params.find("end_of_sync_message");
    if (end != params.end() && end->is_object()) {
        // A missing or null status is tolerated, one that is not a text fails.
        auto status = TRY(OfflinePayloadDecoding::optionalText(*end, "status"));
        if (status)
            payload.m_status = offlineServiceSyncStatusFromRawValue(*status);
    }
    // Read again as a whole: a present value that is not an object fails, although the status above was
    // taken as missing.
    if (end != params.end() && !end->is_null())
        payload.m_pathsPayload = TRY(OfflineServiceSubscribedPathsPayload::payloadFromParams(*end));

    // Uploads are read first, so when both directions are malformed the error names the upload.
    TRY(readTransfers(params, "upload", payload.m_remainingBytesToUpload, payload.m_uploadingPayloads));
    TRY(readTransfers(params, "download", payload.m_remainingBytesToDownload, payload.m_downloadingPayloads));
    // These count paths, apart from the byte counts above. A path_info that is not an object is
    // ignored, but a wrongly typed count inside it fails the report.
    auto info = params.find("path_info");
    if (info != params.end() && info->is_object()) {
        payload.m_remainingUploads = TRY(OfflinePayloadDecoding::optionalInteger(*info, "remaining_uploads")).value_or(0);
        payload.m_remainingDownloads =
            TRY(OfflinePayloadDecoding::optionalInteger(*info, "remaining_downloads")).value_or(0);
    }
    return payload;
}
