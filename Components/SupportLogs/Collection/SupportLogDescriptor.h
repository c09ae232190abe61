// One thing to collect into a support-log work folder: a file or folder, where its copy goes, and
// optionally a pattern that picks entries of a folder by name.
#pragma once

#include <optional>
#include <regex>
#include <string>

struct SupportLogDescriptor {
    static constexpr const char* kWorkFolder = "/";  // destination naming the work folder itself

    std::string source;       // absolute path of a file or folder
    std::string destination;  // path relative to the work folder; may have several components
    // Absent: the source is copied whole. Present: only the source folder's direct entries whose names
    // it matches (anywhere in the name) are copied, each under its own name into the destination folder.
    std::optional<std::regex> regex;
};
