// The outcome of one sync batch of a drive, "get_batch_status" (decoded by OVDesktopSyncBatchStatus).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncGetBatchStatusAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncGetBatchStatusAction(std::string driveId, int64_t batchId)
        : m_driveId(std::move(driveId)), m_batchId(batchId)
    {
    }

    std::string method() const override { return "get_batch_status"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_driveId}, {"batch_id", m_batchId}};
    }
    const auto& driveId() const { return m_driveId; }
    const auto& batchId() const { return m_batchId; }

private:
    // Set once in the constructor.
    const std::string m_driveId;
    const int64_t m_batchId;
};
