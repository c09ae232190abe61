// One finished upload attempt of one file: uploaded, or failed or skipped with an upload reason code. The
// daemons' reports make online results (origin 0), the sync engine's records offline ones (origin 1, with
// the engine's location id). Two results are equal when their paths are, without regard to case.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Value type.
class DKUploadResult {
public:
    using Clock = std::chrono::system_clock;
    static constexpr uint64_t kOriginOnline = 0;
    static constexpr uint64_t kOriginOffline = 1;

    static DKUploadResult successWithPath(std::string path, Clock::time_point timestamp, std::optional<std::string> entryId,
                                          uint64_t origin, std::optional<int64_t> locationId);
    static DKUploadResult failureWithPath(std::string path, Clock::time_point timestamp, std::optional<std::string> entryId,
                                          uint64_t origin, std::optional<int64_t> locationId, int64_t reason);

    // A copy reported again now: the timestamp changes, the original timestamp stays.
    DKUploadResult changingTimestamp(Clock::time_point timestamp) const;

    const std::string& path() const { return m_path; }
    Clock::time_point timestamp() const { return m_timestamp; }
    Clock::time_point originalTimestamp() const { return m_originalTimestamp; }
    const std::optional<std::string>& entryId() const { return m_entryId; }
    int64_t reason() const { return m_reason; }
    uint64_t origin() const { return m_origin; }
    const std::optional<int64_t>& locationId() const { return m_locationId; }
    bool succesfull() const { return m_succesfull; }

    bool operator==(const DKUploadResult& other) const;  // the paths, without regard to case

private:
    std::string m_path;
    Clock::time_point m_timestamp;
    Clock::time_point m_originalTimestamp;
    std::optional<std::string> m_entryId;
    int64_t m_reason = 0;
    uint64_t m_origin = kOriginOnline;
    std::optional<int64_t> m_locationId;
    bool m_succesfull = false;
};
