// One upload or download under way inside a sync status report of the sync engine.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Immutable; made only by decoding.
class OfflineServiceSyncTransferPayload {
public:
    // {"path" (required text), "completed", "size", "location_id"}: each integer 0 when missing or null.
    static Expected<OfflineServiceSyncTransferPayload> decodeFrom(const nlohmann::json& json);
    // All four keys.
    nlohmann::json encode() const;

    const std::string& path() const { return m_path; }
    std::int64_t bytesSent() const { return m_bytesSent; }
    std::int64_t bytesToSend() const { return m_bytesToSend; }
    std::int64_t locationId() const { return m_locationId; }

private:
    OfflineServiceSyncTransferPayload() = default;

    std::string m_path;
    std::int64_t m_bytesSent = 0;
    std::int64_t m_bytesToSend = 0;
    std::int64_t m_locationId = 0;
};
