// The alerts of refused moves, handed to the presentation handler.
#pragma once

#include <optional>
#include <string>

#include "FileSystem/Volume/Validation/DKMoveLockQueries.h"

class DKMoveAlerts {
public:
    virtual ~DKMoveAlerts() = default;
    virtual void invalidMove(const std::string& destination) = 0;
    virtual void itemNameCannotContain(const std::string& source, bool rename) = 0;
    // rename: none for the destination form (the source item does not exist).
    virtual void lackOfPermission(const std::string& path, std::optional<bool> rename) = 0;
    virtual void fileLocked(const std::string& path, bool rename, const std::optional<DKMoveLockOwner>& owner,
                            bool collaborationActive) = 0;
};
