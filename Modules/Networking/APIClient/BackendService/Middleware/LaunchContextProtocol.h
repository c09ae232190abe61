// What the network code reads of the process's launch context: the build type (1 = the build in which
// developer switches are ignored) and boolean launch preferences such as "enableCURLLogs".
#pragma once

#include <optional>
#include <string>

class LaunchContextProtocol {
public:
    virtual ~LaunchContextProtocol() = default;
    // 0, 1 or 2. Thread-safe.
    virtual int buildType() const = 0;
    // None when the key is missing or not a boolean. Thread-safe.
    virtual std::optional<bool> boolPreference(const std::string& key) const = 0;
};
