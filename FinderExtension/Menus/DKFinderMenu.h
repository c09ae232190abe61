// The file menu of the selected items and its actions. Items on a drive get the offline, link, view and
// search entries; a checked entry reads "✓ " followed by its title (the file manager has no check marks
// in extension menus). A single local folder under the users folder is offered to be connected, and the
// top of a connected folder to be disconnected. Every action goes to the application through the
// extension's service, and every menu shown and entry chosen is reported to the application's analytics.
// The partner actions of the selection are asked of the application while the menu is built (the one
// wait of the file manager's main thread, at most kPartnerActionsTimeout); the last menu's actions are
// kept so a click names its entry.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Analytics/AnalyticsStoredForm.h"
#include "Common/Analytics/ContextMenuAction.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "FinderExtension/Menus/DKFinderMenuItem.h"
#include "FinderExtension/Menus/DKSelectedItem.h"
#include "FinderExtension/Menus/DKSelectedItemsProvider.h"

class DKFinderSyncService;
namespace finderextension {
class OVAnalytics;
}

// Thread: the file manager's main thread (any thread works; the mirror and service guard themselves).
class DKFinderMenu {
public:
    // Where local items count as the user's own, and the folder that is never offered to connect.
    struct Folders {
        std::filesystem::path usersFolder;
        std::filesystem::path supportFolder;
        // The users folder and the application-support folder of this machine.
        static Folders standard();
    };

    static constexpr auto kPartnerActionsTimeout = std::chrono::milliseconds(300);
    static constexpr const char* kPartnerActionPrefix = "partnerAction.";

    // analytics: where menu events go (the shared facade when none); must outlive the menu.
    DKFinderMenu(std::shared_ptr<DKFinderSyncMirror> mirror, std::shared_ptr<DKFinderSyncService> service,
                 Folders folders = Folders::standard(), finderextension::OVAnalytics* analytics = nullptr);

    // The entries for the selection; a menu with entries is reported as opened.
    std::vector<DKFinderMenuItem> itemsForSelection(const std::vector<DKSelectedItemsProvider::SelectedURL>& items) const;
    // Runs the entry's action for the selection and reports the click; false when the identifier is
    // unknown or the action needs a drive the items are not on.
    bool perform(const std::string& identifier, const std::vector<DKSelectedItemsProvider::SelectedURL>& items) const;

    // Whether "Connect to Orvane..." may be offered for the item: connected folders enabled for some drive
    // user, a drive mounted, the item neither inside nor above the application-support folder, and a
    // folder (not a link to one) whose owner may read, write and enter it.
    bool isItemAllowedToConnect(const DKSelectedItem& item) const;
    // One description per item for analytics: "type", "cloud_path", "local_path" and, for files,
    // "extension".
    AnalyticsSelectedItems analyticsParamsForSelectedItems(const std::vector<DKSelectedItem>& items) const;

    static std::string checked(const std::string& title) { return "✓ " + title; }

private:
    std::vector<DKFinderMenuItem> fill(const std::vector<DKSelectedItem>& items) const;
    std::string title(const char* key, const char* fallback) const;
    std::string disconnectTitle(const std::optional<DKFinderSyncMirror::DriveInfo>& drive) const;
    // The partner actions of the cloud paths (none when the application does not answer in time).
    nlohmann::json loadPartnerActions(const std::vector<std::string>& cloudPaths, const std::string& driveId) const;
    void fireEventForMenuClick(ContextMenuAction action, const std::string& label,
                               const std::vector<DKSelectedItem>& items) const;

    // Set once in the constructor.
    const std::shared_ptr<DKFinderSyncMirror> m_mirror;
    const std::shared_ptr<DKFinderSyncService> m_service;
    const Folders m_folders;
    const DKSelectedItemsProvider m_selectedItemsProvider;
    finderextension::OVAnalytics& m_analytics;
    // Guarded by m_mutex: the partner actions of the last menu.
    mutable std::mutex m_mutex;
    mutable nlohmann::json m_partnerIntegrationActions = nlohmann::json::array();
};
