// The copy-link action of one item: what the handler read from the call, for the requester.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"

// Value type.
struct CopyLinkActionItem {
    std::string path;  // the item's cloud path
    bool isFolder = false;
    std::shared_ptr<Drive> drive;  // the mounted drive; never null
};

using OVCopyLinkActionItem = CopyLinkActionItem;
