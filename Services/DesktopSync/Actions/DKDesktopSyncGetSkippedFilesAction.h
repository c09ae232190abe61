// The skipped paths of a drive, "get_skipped_paths": the three inclusion switches, "limit" and "offset"
// each only when not -1, and the operation filter ("op_info") of `category`.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncOperationFilter.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncGetSkippedFilesAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncGetSkippedFilesAction(std::string driveId, bool includeSkips, bool includeExcluded, bool collapseFolders,
                                       uint64_t category, int64_t limit, int64_t offset)
        : m_driveId(std::move(driveId)), m_includeSkips(includeSkips), m_includeExcluded(includeExcluded),
          m_collapseFolders(collapseFolders), m_category(category), m_limit(limit), m_offset(offset)
    {
    }

    std::string method() const override { return "get_skipped_paths"; }
    nlohmann::json params() const override
    {
        nlohmann::json params{{"drive_id", m_driveId},
                              {"include_skips", m_includeSkips},
                              {"include_excluded", m_includeExcluded},
                              {"collapse_folders", m_collapseFolders}};
        if (m_limit != -1)
            params["limit"] = m_limit;
        if (m_offset != -1)
            params["offset"] = m_offset;
        DKDesktopSyncOperationFilter::addTo(params, m_category);
        return params;
    }

private:
    // Set once in the constructor.
    const std::string m_driveId;
    const bool m_includeSkips;
    const bool m_includeExcluded;
    const bool m_collapseFolders;
    const uint64_t m_category;
    const int64_t m_limit;
    const int64_t m_offset;
};
