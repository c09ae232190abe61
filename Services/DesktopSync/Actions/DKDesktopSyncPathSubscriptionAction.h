// The path requests of a drive: "subscribe_path" (with "restore": true only when asked), "unsubscribe_path",
// "include_path", "exclude_path", each with its paths as an array under the singular key "path",
// "unsubscribe_all", whose "path" is the empty text, and "get_subscribed_paths", which sends the drive id
// alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncPathSubscriptionAction final : public DKDesktopSyncAction {
public:
    static DKDesktopSyncPathSubscriptionAction subscribePathActionWithPaths(std::vector<std::string> paths, std::string driveID,
                                                                            bool restore)
    {
        return {"subscribe_path", std::move(paths), std::move(driveID), restore};
    }
    static DKDesktopSyncPathSubscriptionAction unsubscribePathsActionWithPaths(std::vector<std::string> paths, std::string driveID)
    {
        return {"unsubscribe_path", std::move(paths), std::move(driveID), false};
    }
    static DKDesktopSyncPathSubscriptionAction includePathActionWithPaths(std::vector<std::string> paths, std::string driveID)
    {
        return {"include_path", std::move(paths), std::move(driveID), false};
    }
    static DKDesktopSyncPathSubscriptionAction excludePathActionWithPaths(std::vector<std::string> paths, std::string driveID)
    {
        return {"exclude_path", std::move(paths), std::move(driveID), false};
    }
    static DKDesktopSyncPathSubscriptionAction unsubscribeAllActionWithDriveID(std::string driveID)
    {
        return {"unsubscribe_all", std::nullopt, std::move(driveID), false};
    }
    static DKDesktopSyncPathSubscriptionAction subscribedPathsActionWithDriveID(std::string driveID)
    {
        return {"get_subscribed_paths", std::nullopt, std::move(driveID), false, false};
    }

    std::string method() const override { return m_method; }
    nlohmann::json params() const override
    {
        nlohmann::json params{{"drive_id", m_driveID}};
        if (m_sendsPath)
            params["path"] = m_paths ? nlohmann::json(*m_paths) : nlohmann::json("");
        if (m_restore)
            params["restore"] = true;
        return params;
    }
    const std::optional<std::vector<std::string>>& paths() const { return m_paths; }
    const std::string& driveID() const { return m_driveID; }

private:
    DKDesktopSyncPathSubscriptionAction(std::string method, std::optional<std::vector<std::string>> paths,
                                        std::string driveID, bool restore, bool sendsPath = true)
        : m_method(std::move(method)), m_paths(std::move(paths)), m_driveID(std::move(driveID)), m_restore(restore),
          m_sendsPath(sendsPath)
    {
    }

    // Set once in the constructor.
    const std::string m_method;
    const std::optional<std::vector<std::string>> m_paths;  // none: "unsubscribe_all", "get_subscribed_paths"
    const std::string m_driveID;
    const bool m_restore;
    const bool m_sendsPath;  // false: "get_subscribed_paths"
};
