// Reads and writes a dictionary as a property-list file (the uninstaller texts that the application
// saves and the uninstall helper and the uninstaller read). Failures never reach the caller.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

// Stateless. Thread-safe: all methods.
class PListManager {
public:
    // The file's root dictionary (either property-list format); an empty dictionary when the file is
    // missing, unreadable, not a property list or not a dictionary.
    static nlohmann::json readPlistWithUrl(const std::filesystem::path& url);
    // Writes the dictionary as an XML property list (mode 0600 when the file is created). A value without
    // property-list form or a failed write is dropped silently.
    static void savePListWithUrl(const std::filesystem::path& url, const nlohmann::json& dictionary);
};

// The name the older code uses.
using OVPListManager = PListManager;
