// The offline-folders page's model: the selected folders and the row under the pointer, showing a folder
// in the file manager, and taking one folder or the selected ones out of offline use, only while the
// folder's drive is online (otherwise the go-online alert).
#pragma once

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "Common/Models/OfflineFoldersEntry.h"
#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/DrivesSettings/DriveFolderOpening.h"
#include "Components/DrivesSettings/OfflineFoldersManaging.h"
#include "Components/UIKit/DataSource/IndexPath.h"

class OVConnectionMonitorProtocol;

// Owner: the offline-folders page. Queue: main.
class ManageOfflineFoldersViewModel {
public:
    struct Collaborators {
        std::shared_ptr<OfflineFoldersManaging> offlineFoldersManager;
        std::shared_ptr<DriveFolderOpening> fileSystemInteractor;
        std::shared_ptr<AlertCenter> alertCenter;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        bool uiTestsMode = false;  // "ui_tests" = "enabled"
        std::function<void()> didShowInFinder;  // the flow's answer to a reveal (closes the main window); may be empty
    };

    explicit ManageOfflineFoldersViewModel(Collaborators collaborators);

    void showInFinder(const OfflineFoldersEntry& entry);
    void removeFolder(const OfflineFoldersEntry& entry);
    void removeSelectedFolders();

    // Selection.
    bool isSelected(const OfflineFoldersEntry& entry) const;
    void toggleSelection(const OfflineFoldersEntry& entry);
    void selectAll(const std::vector<OfflineFoldersEntry>& entries);
    void clearSelection();
    // Drops the entries that left the list.
    void keepOnly(const std::vector<OfflineFoldersEntry>& listed);
    const std::unordered_set<OfflineFoldersEntry>& selected() const { return m_selected; }
    // The header check box: on when something is selected and every listed entry is.
    bool allSelected(const std::vector<OfflineFoldersEntry>& listed) const;

    // Hover.
    const std::optional<IndexPath>& highlighted() const { return m_highlighted; }
    void setHighlighted(std::optional<IndexPath> highlighted) { m_highlighted = std::move(highlighted); }

    bool isRunningUITests() const { return m_collaborators.uiTestsMode; }

private:
    bool isOnline(const Drive& drive) const;
    void showGoOnlineAlert();

    // Set once in the constructor.
    const Collaborators m_collaborators;
    // Main queue only.
    std::unordered_set<OfflineFoldersEntry> m_selected;
    std::optional<IndexPath> m_highlighted;
};
