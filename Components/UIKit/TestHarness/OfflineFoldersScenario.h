// The test scenario's offline folders ("offlineFoldersScenario"): the rows of the offline-folders list in
// display order ("offlineFolders"), each naming its drive by the drive's name among the drives scenario's
// drives ("driveName"), its subscribed path ("path"), its size in bytes ("size") and its state ("state",
// the offline-folder state's number).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/OfflineFolderState.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const OfflineFoldersScenario>.
struct OfflineFoldersScenario {
    struct Folder {
        std::string driveName;
        std::string path;
        std::int64_t size = 0;
        OfflineFolderState state = OfflineFolderState::synced;
    };

    std::vector<Folder> offlineFolders;

    // "offlineFolders" required; each row's four keys required, the state one of the states.
    static Expected<OfflineFoldersScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // No offline folder; one object for the process.
    static const std::shared_ptr<const OfflineFoldersScenario>& defaultScenario();
};
