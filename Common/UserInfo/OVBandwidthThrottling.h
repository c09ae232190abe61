// The upload and download limits (kilobytes per second) as one value; 0 means no limit and -1 "leave the
// stored limit as it is" (OVBandwidthThrottlingValues).
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Immutable value; thread-safe.
class OVBandwidthThrottling {
public:
    OVBandwidthThrottling(std::int64_t maxUploadKBps, std::int64_t maxDownloadKBps)
        : m_maxUploadKBps(maxUploadKBps), m_maxDownloadKBps(maxDownloadKBps)
    {
    }

    std::int64_t maxUploadKBps() const { return m_maxUploadKBps; }
    std::int64_t maxDownloadKBps() const { return m_maxDownloadKBps; }

    bool operator==(const OVBandwidthThrottling& other) const = default;

    // {"maxUploadKBps", "maxDownloadKBps"}, both integers and both required when reading.
    nlohmann::json toJson() const;
    [[nodiscard]] static Expected<OVBandwidthThrottling> fromJson(const nlohmann::json& json);

private:
    std::int64_t m_maxUploadKBps;
    std::int64_t m_maxDownloadKBps;
};
