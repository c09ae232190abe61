// Decoding and encoding of one transfer of a sync status report.
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncTransferPayload.h"

#include "Services/OfflineFoldersService/Payloads/OfflinePayloadDecoding.h"

Expected<OfflineServiceSyncTransferPayload> OfflineServiceSyncTransferPayload::decodeFrom(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(OfflinePayloadDecoding::error("ongoing", "a transfer must be an object"));
    auto path = json.find("path");
    if (path == json.end() || !path->is_string())
        return makeUnexpected(OfflinePayloadDecoding::error("path", "missing or not a text"));
    OfflineServiceSyncTransferPayload payload;
    payload.m_path = path->get<std::string>();
    payload.m_bytesSent = TRY(OfflinePayloadDecoding::optionalInteger(json, "completed")).value_or(0);
    payload.m_bytesToSend = TRY(OfflinePayloadDecoding::optionalInteger(json, "size")).value_or(0);
    payload.m_locationId = TRY(OfflinePayloadDecoding::optionalInteger(json, "location_id")).value_or(0);
    return payload;
}

nlohmann::json OfflineServiceSyncTransferPayload::encode() const
{
    return {{"path", m_path}, {"completed", m_bytesSent}, {"size", m_bytesToSend}, {"location_id", m_locationId}};
}
