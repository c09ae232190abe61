// Reads and writes a dictionary as a property-list file (the uninstaller texts that the application
// saves and the uninstall helper and the uninstaller read). Writers in several processes are ordered by
// the file's lock (".<name>.lock" beside it); a failed write is returned to the caller.
#pragma once

#include <filesystem>

#include <functional>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Stateless. Thread-safe: all methods.
class PListManager {
public:
    // The file's root dictionary (either property-list format); an empty dictionary when the file is
    // missing, unreadable, not a property list or not a dictionary.
    static nlohmann::json readPlistWithUrl(const std::filesystem::path& url);
    // Writes the dictionary as an XML property list (mode 0600) under the file's lock, through a unique
    // temporary file renamed over it. A root that is not a dictionary, a value without property-list form
    // and a failed write are errors.
    static Status savePListWithUrl(const std::filesystem::path& url, const nlohmann::json& dictionary);
    // Reads the root dictionary, lets `change` edit it and writes it back, all under the file's lock, so
    // that changes made by other processes meanwhile are kept.
    static Status updatePListWithUrl(const std::filesystem::path& url, const std::function<void(nlohmann::json&)>& change);
};

// The name the older code uses.
using OVPListManager = PListManager;
