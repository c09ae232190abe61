// The file menu of the selected items and its actions. Items on a drive get the offline, link, view and
// search entries; a checked entry reads "✓ " followed by its title (the file manager has no check marks
// in extension menus). Every action goes to the application through the extension's service.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

    DKFinderMenu(std::shared_ptr<DKFinderSyncMirror> mirror, std::shared_ptr<DKFinderSyncService> service);

    std::vector<DKFinderMenuItem> itemsForSelection(const std::vector<SelectedItem>& items) const;
    // Runs the entry's action for the selection; false when the identifier is unknown or the items have
    // no drive.
    bool perform(const std::string& identifier, const std::vector<SelectedItem>& items) const;

    static std::string checked(const std::string& title) { return "✓ " + title; }

private:
    std::string title(const char* key, const char* fallback) const;
    const std::shared_ptr<DKFinderSyncMirror> m_mirror;
    const std::shared_ptr<DKFinderSyncService> m_service;
};
