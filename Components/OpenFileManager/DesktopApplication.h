// A desktop application as the desktop's entries describe it: what stands here for an application bundle
// (the entry's desktop ID is its identifier, the entry file its location).
#pragma once

#include <optional>
#include <string>
#include <vector>

// Value type.
struct DesktopApplication {
    std::optional<std::string> desktopId;  // "standin-office.desktop"; none for an entry loaded from a file only
    std::string filePath;                  // the entry's file
    std::string displayName;
    std::vector<std::string> categories;
    std::vector<std::string> mimeTypes;

    bool operator==(const DesktopApplication&) const = default;
    // The desktop ID, else the entry's path: how logs and failures name the application.
    std::string name() const { return desktopId ? *desktopId : filePath; }
};
