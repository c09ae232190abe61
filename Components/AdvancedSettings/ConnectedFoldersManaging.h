// What the connected-folders page needs of the offline-folders manager: load a drive's connected folders
// again, connect a local folder to a cloud folder of a drive, and disconnect one. The application adapts
// the offline service to it.
#pragma once

#include <functional>
#include <string>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Thread-safe: all methods; they return at once (the outcome reaches the list through the provider).
class ConnectedFoldersManaging {
public:
    // The action source the advanced window reports (analytics).
    static constexpr int kSourceAdvancedView = 9;

    virtual ~ConnectedFoldersManaging() = default;
    virtual void refreshConnectedFolders(const std::string& driveId) = 0;
    // The completion runs once, on any thread, with the engine's answer.
    virtual void connectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source,
                               std::function<void(const Status&)> completion) = 0;
    // Asks the user whether to keep the cloud folder first (the manager's own question).
    virtual void disconnectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source) = 0;
};
