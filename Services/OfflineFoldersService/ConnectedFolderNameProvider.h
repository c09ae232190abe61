// The suffix that tells a connected copy of a folder from a folder of the same name already in the cloud
// folder: "Connected", then "Connected 1", "Connected 2", ... whichever is free first.
#pragma once

#include <optional>
#include <string>

#include "Platform/Error.h"

// Stateless after construction; thread-safe.
class ConnectedFolderNameProvider {
public:
    explicit ConnectedFolderNameProvider(std::string suffix);

    // The suffix to put in parentheses after folderName in directoryPath; the listing's error when the
    // directory cannot be listed.
    Expected<std::string> nameWithDirectoryPath(const std::string& directoryPath, const std::string& folderName) const;

private:
    // Set once in the constructor.
    const std::string m_suffix;
};
