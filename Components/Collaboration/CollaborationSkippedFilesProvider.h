// The skipped uploads of a drive, as the session window's "Try again" looks its document up among them.
#pragma once

#include <vector>

#include "Common/Models/Drive.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"

// Thread-safe.
class CollaborationSkippedFilesProvider {
public:
    virtual ~CollaborationSkippedFilesProvider() = default;
    virtual std::vector<SkippedFilesEntry> skippedFilesForDrive(const Drive& drive) = 0;
};
