// The application's one summary of synchronisation: files still uploading or syncing and the bytes left,
// whether a sync batch runs, the worst sync error, the skipped files (all and new), whether the drives
// reach the service and whether sync is disabled. It decides one status and one status line for the user;
// the status item, the main tab bar and the recent-files screen show them (the status item through its
// reduced copy, SyncStatusInfo of the user-interface kit).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"

// What the status item shows, in its integer values.
enum class SyncStatus : int {
    updating = 0,
    error = 1,
    offline = 2,
    limitedAccess = 3,
    syncDisabled = 4,
    upToDate = 5,
};

const char* toString(SyncStatus status);

// Value type; immutable but for its sync error. Thread-safe to read.
class OVSyncStatusInfo {
public:
    static constexpr const char* kStringTable = "Widget";

    OVSyncStatusInfo(std::int64_t uploading, std::int64_t remainingBytes, SyncError syncError, std::int64_t allSkippedFiles,
                   std::int64_t newSkippedFiles, bool connected, bool limitedAccess, bool syncDisabled, bool syncing);

    // The JSON object with all nine keys; none when a key is missing, of the wrong type, or an error
    // value outside 0 to 5.
    static std::optional<OVSyncStatusInfo> decode(const nlohmann::json& encoded);
    nlohmann::ordered_json encode() const;  // the keys in their fixed order

    void setSyncError(SyncError error) { m_syncError = error; }

    bool syncing() const { return m_syncing; }
    bool syncDisabled() const { return m_syncDisabled; }
    SyncError syncError() const { return m_syncError; }
    std::int64_t allSkippedFiles() const { return m_allSkippedFiles; }
    std::int64_t newSkippedFiles() const { return m_newSkippedFiles; }
    std::int64_t uploading() const { return m_uploading; }
    std::int64_t remainingBytes() const { return m_remainingBytes; }
    bool connected() const { return m_connected; }
    bool limitedAccess() const { return m_limitedAccess; }

    // The first rule that applies: sync disabled, offline, uploading or syncing, an error, limited access,
    // else up to date.
    SyncStatus status() const;
    // The status line, in the same order, from the "Widget" table.
    std::string statusDescription() const;
    // A byte count as the status line shows it: a number (one decimal for GB and MB, whole for KB) and
    // its unit; below 500 bytes, 1 "KB".
    static std::pair<double, std::string> sizeOf(std::int64_t bytes);

    bool operator==(const OVSyncStatusInfo& other) const = default;

private:
    bool m_syncing;
    bool m_syncDisabled;
    SyncError m_syncError;
    std::int64_t m_allSkippedFiles;
    std::int64_t m_newSkippedFiles;
    std::int64_t m_uploading;
    std::int64_t m_remainingBytes;
    bool m_connected;
    bool m_limitedAccess;
};
