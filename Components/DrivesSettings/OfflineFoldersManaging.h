// What the offline-folders page needs of the offline-folders manager: take folders of a drive out of
// offline use. The application adapts the offline service to it.
#pragma once

#include <string>
#include <vector>

#include "Common/Models/Drive.h"

// Thread-safe: all methods; returns at once (the outcome reaches the list through the provider).
class OfflineFoldersManaging {
public:
    virtual ~OfflineFoldersManaging() = default;
    virtual void unsubscribe(const std::vector<std::string>& cloudPaths, const Drive& drive) = 0;
};
