// The view-in-cloud action of one item.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"

// Value type.
struct ViewInCloudActionItem {
    std::string path;
    bool isFolder = false;
    std::shared_ptr<Drive> drive;
};

using OVViewInCloudActionItem = ViewInCloudActionItem;
