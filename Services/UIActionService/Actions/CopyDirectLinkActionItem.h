// The copy-direct-link action of one item, with the item's cloud id when one was found for the path.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"

// Value type.
struct CopyDirectLinkActionItem {
    std::string path;
    std::optional<std::string> itemId;  // none: no cloud item matched the path
    bool isFolder = false;
    std::shared_ptr<Drive> drive;
};

using OVCopyDirectLinkActionItem = CopyDirectLinkActionItem;
