// What the two listing handlers need of the offline service's providers: the offline folders of the
// mounted drives, and the connected folders of one drive or of every mounted drive. The application
// implements it over the offline service; without one the listings answer an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Value type: one offline folder as the offline-folders provider lists it.
struct CommandLineOfflineFolderEntry {
    std::string driveName;
    std::string path;  // the subscribed cloud path
    std::int64_t size = 0;   // bytes of the local copy
    std::int64_t state = 0;  // 0 syncing, 1 removing, 2 synced, 3 partially synced
};

// Value type: one connected folder.
struct CommandLineConnectedFolderEntry {
    std::string driveName;
    std::string localPath;
    std::string cloudPath;
    std::int64_t size = 0;  // bytes of the local folder
};

// Interface. Implementations are thread-safe; each call waits for its provider's page.
class CommandLineFolderListings {
public:
    virtual ~CommandLineFolderListings() = default;

    // The offline folders of every mounted drive, in the provider's order (state, then size descending).
    virtual Expected<std::vector<CommandLineOfflineFolderEntry>> offlineFolders() = 0;
    // Asks the sync engine to reload the connected folders (answers arrive later), then lists those known
    // now: of the source drive, or of every mounted drive without one, largest first. Each call uses a
    // provider of its own, so no other viewer's source drive changes.
    virtual Expected<std::vector<CommandLineConnectedFolderEntry>> connectedFolders(const std::optional<Drive>& sourceDrive) = 0;
};
