// The recently synced paths of a drive, "get_recent_paths": "time_limit", "limit" and "offset" each only
// when not -1, and the operation filter ("op_info") of `operationType`.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncOperationFilter.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncGetRecentPathsAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncGetRecentPathsAction(std::string driveId, uint64_t operationType, int64_t limit)
        : DKDesktopSyncGetRecentPathsAction(std::move(driveId), -1, operationType, limit, -1)
    {
    }
    DKDesktopSyncGetRecentPathsAction(std::string driveId, int64_t timeLimit, uint64_t operationType, int64_t limit,
                                      int64_t offset)
        : m_driveId(std::move(driveId)), m_timeLimit(timeLimit), m_operationType(operationType), m_limit(limit),
          m_offset(offset)
    {
    }

    std::string method() const override { return "get_recent_paths"; }
    nlohmann::json params() const override
    {
        nlohmann::json params{{"drive_id", m_driveId}};
        if (m_timeLimit != -1)
            params["time_limit"] = m_timeLimit;
        if (m_limit != -1)
            params["limit"] = m_limit;
        if (m_offset != -1)
            params["offset"] = m_offset;
        DKDesktopSyncOperationFilter::addTo(params, m_operationType);
        return params;
    }

private:
    // Set once in the constructor.
    const std::string m_driveId;
    const int64_t m_timeLimit;
    const uint64_t m_operationType;
    const int64_t m_limit;
    const int64_t m_offset;
};
