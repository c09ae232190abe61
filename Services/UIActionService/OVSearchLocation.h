// Where a search starts: a folder of a mounted drive.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"

// Value type.
struct OVSearchLocation {
    std::shared_ptr<Drive> drive;
    std::string path;  // the folder's cloud path
};
