// The connected-folders page's model: the row under the pointer, the row menu, opening either side of a
// connected folder, connecting a local folder to a cloud folder chosen in the picker and disconnecting
// one. Connecting, disconnecting and opening the cloud side need the drive online (otherwise the
// go-online alert); opening the local folder never does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "Components/AdvancedSettings/ConnectedFolderOpening.h"
#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/UIKit/Main/AlertCenter.h"

class OVConnectionMonitorProtocol;

// Value type.
struct ConnectedFolderMenuItem {
    enum class Action : int { openLocalFolder, openCloudFolder, separator, disconnect };
    Action action = Action::separator;
    std::string title;
    std::string keyEquivalent;  // "1", "2", "3" in a user-interface test run, else empty
    bool destructive = false;   // titled in red
    bool operator==(const ConnectedFolderMenuItem&) const = default;
};

// Owner: the connected-folders page of a drive's advanced window. Queue: main.
class ConnectedFoldersViewModel {
public:
    struct Collaborators {
        std::shared_ptr<ConnectedFolderOpening> fileSystemInteractor;
        std::shared_ptr<ConnectedFoldersManaging> offlineFoldersManager;  // also the refresher
        std::shared_ptr<AlertCenter> alertCenter;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;  // none: always online
        bool uiTestsMode = false;  // "ui_tests" = "enabled"
    };

    ConnectedFoldersViewModel(std::shared_ptr<const Drive> drive, Collaborators collaborators);

    // Asks for the drive's connected folders again (the page does it each time it appears).
    void refresh();
    void openLocalFolder(const ConnectedFoldersEntry& entry);
    void openCloudFolder(const ConnectedFoldersEntry& entry);
    void disconnect(const ConnectedFoldersEntry& entry);
    // Connects the local folder (made canonical; it must be a folder whose name can be one cloud path
    // component) to the folder of that name inside `folderInVolume` of `drive` (a path inside the drive's
    // volume, as the picker answers). The completion (may be empty) runs on any thread with the outcome;
    // a refused folder or an offline drive answers an error at once.
    void connectFolder(const std::string& localPath, const Drive& drive, const std::string& folderInVolume,
                       std::function<void(const Status&)> completion);
    // The cloud path the local folder gets inside `folderInVolume` of the drive.
    static std::string cloudPathFor(const std::string& localPath, const Drive& drive, const std::string& folderInVolume);

    std::vector<ConnectedFolderMenuItem> menu() const;
    std::string tooltip(const ConnectedFoldersEntry& entry) const;

    const std::optional<int>& highlighted() const { return m_highlighted; }
    void setHighlighted(std::optional<int> row) { m_highlighted = row; }
    const Drive& drive() const { return *m_drive; }
    bool isRunningUITests() const { return m_collaborators.uiTestsMode; }

private:
    bool isOnline(const Drive& drive) const;
    void alert(const std::string& message);

    // Set once in the constructor.
    const std::shared_ptr<const Drive> m_drive;
    const Collaborators m_collaborators;
    // Main queue only.
    std::optional<int> m_highlighted;
};
