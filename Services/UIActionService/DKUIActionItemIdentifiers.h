// The cloud id of an item of a drive, for the direct link.
#pragma once

#include <optional>
#include <string>

#include "Common/Models/Drive.h"

// Thread-safe: all methods. Blocks its caller (the IPC callbacks queue) while it asks; an implementation
// bounds that wait.
class DKUIActionItemIdentifiers {
public:
    virtual ~DKUIActionItemIdentifiers() = default;
    // None when no item is found for the path, or it has no id.
    virtual std::optional<std::string> itemIdForPath(const Drive& drive, const std::string& path, bool isFolder) = 0;
};
