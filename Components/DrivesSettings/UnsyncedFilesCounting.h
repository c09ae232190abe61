// The number of a drive's files not yet uploaded (skipped and uploading together), as the sync status
// knows it.
#pragma once

#include <cstdint>

#include "Common/Models/Drive.h"

// Thread-safe: all methods. Fast: asked on the main queue before a confirmation opens.
class UnsyncedFilesCounting {
public:
    virtual ~UnsyncedFilesCounting() = default;
    virtual std::int64_t numberOfUnsyncedFiles(const Drive& drive) = 0;
};
