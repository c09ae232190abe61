// The share action of a selection: its paths and one folder flag for all of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"

// Value type.
struct ShareActionItem {
    std::vector<std::string> paths;
    bool isFolder = false;
    std::shared_ptr<Drive> drive;
};

using OVShareActionItem = ShareActionItem;
