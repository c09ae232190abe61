// One row of a drive's uploads list, as the upload service hands it to its observers: the file's path,
// the drive, the row's state (transfering with the fraction sent, failed with its upload reason code, or
// transfered) and the time the service gives the row. The JSON forms are the ones the user-interface
// scenarios are written in: an entry {"path", "driveId", "state", "timestamp"} (seconds since 1 January
// 2001 UTC) and a state {"base": "transfering" | "transfered" | "failed"} with "progress" or "reason" as
// its base calls for. Keys are required; unknown keys are ignored.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Value type: an upload reason code (0 to 20) as a value of its own.
class UploadFailureReason {
public:
    static constexpr int64_t kMaximum = 20;
    // None outside 0 to 20.
    static std::optional<UploadFailureReason> fromRawValue(int64_t raw);
    int64_t rawValue() const { return m_raw; }
    bool operator==(const UploadFailureReason&) const = default;

private:
    explicit UploadFailureReason(int64_t raw) : m_raw(raw) {}
    int64_t m_raw = 0;
};

// Value type: the state of one row.
class UploadState {
public:
    enum class Base : int { transfering = 0, transfered = 1, failed = 2 };

    static UploadState transfering(double progress) { return UploadState(Base::transfering, progress, std::nullopt); }
    static UploadState transfered() { return UploadState(Base::transfered, 0, std::nullopt); }
    static UploadState failed(UploadFailureReason reason) { return UploadState(Base::failed, 0, reason); }

    Base base() const { return m_base; }
    double progress() const { return m_progress; }  // transfering only
    const std::optional<UploadFailureReason>& reason() const { return m_reason; }  // failed only

    static const char* baseName(Base base);
    nlohmann::json toJSON() const;
    static Expected<UploadState> fromJSON(const nlohmann::json& json);

    bool operator==(const UploadState&) const = default;

private:
    UploadState(Base base, double progress, std::optional<UploadFailureReason> reason)
        : m_base(base), m_progress(progress), m_reason(reason)
    {
    }
    Base m_base;
    double m_progress;
    std::optional<UploadFailureReason> m_reason;
};

// Immutable; shared as std::shared_ptr<const UploadEntry>.
class UploadEntry {
public:
    using Clock = std::chrono::system_clock;
    static constexpr const char* kErrorDomain = "com.orvane.uploadEntry";

    static std::shared_ptr<const UploadEntry> pendingItemWithPath(std::string path, std::string driveId, Clock::time_point timestamp);
    // progress = bytesTransfered / bytesToTransfer, 0 for a total of 0.
    static std::shared_ptr<const UploadEntry> transferingWithPath(std::string path, std::string driveId, int64_t bytesTransfered,
                                                                  int64_t bytesToTransfer, Clock::time_point timestamp);
    // A reason code outside 0 to 20 counts as 0 (unknown).
    static std::shared_ptr<const UploadEntry> failedItemWithPath(std::string path, std::string driveId, int64_t reason,
                                                                 Clock::time_point timestamp);
    static std::shared_ptr<const UploadEntry> transferedItemWithPath(std::string path, std::string driveId, Clock::time_point timestamp);

    const std::string& path() const { return m_path; }
    const std::string& driveId() const { return m_driveId; }
    const UploadState& state() const { return m_state; }
    Clock::time_point timestamp() const { return m_timestamp; }

    nlohmann::json toJSON() const;
    static Expected<std::shared_ptr<const UploadEntry>> fromJSON(const nlohmann::json& json);

private:
    UploadEntry(std::string path, std::string driveId, UploadState state, Clock::time_point timestamp)
        : m_path(std::move(path)), m_driveId(std::move(driveId)), m_state(state), m_timestamp(timestamp)
    {
    }
    const std::string m_path;
    const std::string m_driveId;
    const UploadState m_state;
    const Clock::time_point m_timestamp;
};
