// The item descriptions the partner-integrations filter is given: a folder listing's child record and
// its folder's permission turned into a file-system item of the integrations library.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Logger/Logger.h"
#include "PartnerIntegrations/FileSystemItem.h"

// Stateless. Thread-safe: all methods.
struct DKFileSystemItemDescription {
    // "Owner" 0, "Full" 1, "Viewer" 2, "Editor" 3, "Nav" 4.
    static const std::map<std::string, partnerkit::FileSystemItemPermission>& permissionMapping();
    // Folder for exactly "folder", else file.
    static partnerkit::FileSystemItemType typeFromString(const std::string& text);
    // The table's level; owner (0) for a text outside it.
    static partnerkit::FileSystemItemPermission permissionFromString(const std::string& text);
    // The item at `path` from its child record and its folder's entry; the folder's permission, or viewer
    // (logged) when the entry has none. Unlocked.
    static std::shared_ptr<const partnerkit::FileSystemItem> itemWithPath(const std::string& path, const nlohmann::json& metadata,
                                                                          const nlohmann::json& parentMetadata, Logger& logger);
};
