// What the file-system delegate needs of the per-drive item log: whether a path is logged at all and one
// entry per logged operation. The daemon's lifecycle provides the real log.
#pragma once

#include <optional>
#include <string>

// Item-log action types, as the log stores them.
enum class DKItemLogActionType : int { create = 0, open = 1, read = 2, close = 3, remove = 4, move = 5 };

// Thread-safe: all methods (called from the volume's request threads).
class OVLogItemsManagerProtocol {
public:
    virtual ~OVLogItemsManagerProtocol() = default;
    // False for paths that are never logged (unwanted items).
    virtual bool isLoggableWithPath(const std::string& path) = 0;
    virtual void addWithPath(const std::string& path, const std::optional<std::string>& groupId,
                             const std::optional<std::string>& entryId, const std::string& appName,
                             DKItemLogActionType actionType) = 0;
};
