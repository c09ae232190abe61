// The file menu of the selected items and its actions. Items on a drive get the offline, link, view and
// search entries; a checked entry reads "✓ " followed by its title (the file manager has no check marks
// in extension menus). Every action goes to the application through the extension's service. The
// partner actions of the selection are asked of the application while the menu is built (the one wait of
// the file manager's main thread, at most kPartnerActionsTimeout); the last menu's actions are kept so a
// click names its entry.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FinderExtension/Menus/DKFinderMenuItem.h"

class DKFinderSyncMirror;
class DKFinderSyncService;

// Thread: the file manager's main thread (any thread works; the mirror and service guard themselves).
class DKFinderMenu {
public:
    struct SelectedItem {
        std::string path;  // absolute path as the file manager gave it
        bool isDirectory = false;
    };

    static constexpr auto kPartnerActionsTimeout = std::chrono::milliseconds(300);
    static constexpr const char* kPartnerActionPrefix = "partnerAction.";

    DKFinderMenu(std::shared_ptr<DKFinderSyncMirror> mirror, std::shared_ptr<DKFinderSyncService> service);

    std::vector<DKFinderMenuItem> itemsForSelection(const std::vector<SelectedItem>& items) const;
    // Runs the entry's action for the selection; false when the identifier is unknown or the items have
    // no drive.
    bool perform(const std::string& identifier, const std::vector<SelectedItem>& items) const;

    static std::string checked(const std::string& title) { return "✓ " + title; }

private:
    std::string title(const char* key, const char* fallback) const;
    // The partner actions of the cloud paths (none when the application does not answer in time).
    nlohmann::json loadPartnerActions(const std::vector<std::string>& cloudPaths, const std::string& driveId) const;

    // Set once in the constructor.
    const std::shared_ptr<DKFinderSyncMirror> m_mirror;
    const std::shared_ptr<DKFinderSyncService> m_service;
    // Guarded by m_mutex: the partner actions of the last menu.
    mutable std::mutex m_mutex;
    mutable nlohmann::json m_partnerIntegrationActions = nlohmann::json::array();
};
