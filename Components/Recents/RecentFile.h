// One recently accessed file as the service's recently-accessed-files endpoint reports it, and the
// reply's body: {"recentFiles": [{"path", "entryId", "lastAccessedTimestamp" (milliseconds since 1970)}]}.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Platform/Error.h"

// Value type.
struct RecentFile {
    std::string path;
    std::string entryId;
    std::chrono::system_clock::time_point lastAccessedTimestamp;

    friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

// The reply body's reader. Stateless.
class RecentFilesContainer {
public:
    // Every key required, of its kind; other keys ignored.
    static Expected<std::vector<RecentFile>> decode(const std::string& body);
};
