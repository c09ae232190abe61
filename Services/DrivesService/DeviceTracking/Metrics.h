// The device metrics of one drive at one moment, from the sync engine's statistics of the drive, and the
// request that sends them to the service.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

// Value type.
class Metrics {
public:
    using Date = std::chrono::system_clock::time_point;

    // Takes every integer under "disk_total", "disk_used", "file_count", "folder_count", "memory_total"
    // and "memory_used" of the statistics, keyed by the metric's name in upper case.
    Metrics(Drive drive, Date date, const nlohmann::json& statistics);

    bool isValid() const { return !m_values.empty(); }
    // Adds the other's file and folder counts to these (the other metrics keep their values).
    void mergeWithMetrics(const Metrics& other);
    const Drive& drive() const { return m_drive; }
    const std::map<std::string, std::int64_t>& values() const { return m_values; }
    // One {"metricType", "value", "date" (seconds since 1970)} per metric.
    nlohmann::json entries() const;

private:
    Drive m_drive;
    Date m_date;
    std::map<std::string, std::int64_t> m_values;
};

// POST "/rest/public/1.0/devices/<device id>/metrics" with "uid" = the drive's user id (when it has one)
// and the entries as a JSON array body; statuses 400 to 499 fail it.
class StatsRequest final : public BaseRequest {
public:
    explicit StatsRequest(const Metrics& metrics);
};
