// Lock queries of the modify-access check; the daemon's adapter asks the locking gateway with fallback
// "refresh and fetch" (blocking the rename's thread).
#pragma once

#include <optional>
#include <string>

// A lock owner as the alerts name it.
struct DKMoveLockOwner {
    std::string id;
    std::string firstName;
    std::string lastName;
};

class DKMoveLockQueries {
public:
    virtual ~DKMoveLockQueries() = default;
    virtual bool isCollaborationActive(const std::string& path) = 0;
    virtual bool isLockedByOtherUser(const std::string& path) = 0;
    // Cache validation skipped.
    virtual std::optional<DKMoveLockOwner> remoteLockOwner(const std::string& path) = 0;
};
