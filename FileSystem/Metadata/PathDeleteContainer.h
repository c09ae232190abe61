// Paths whose deletion the user made locally and that the cloud may still list: what the listing
// provider asks before it shows a listed item.
#pragma once

#include <optional>
#include <string>

// Thread-safe: all methods.
class PathDeleteContainer {
public:
    virtual ~PathDeleteContainer() = default;
    // `modificationDate` none: deleted whatever the item's date.
    virtual bool isPathMarkedDeleted(const std::string& path, std::optional<double> modificationDate) = 0;
    virtual void invalidateDeletedPaths() = 0;
};
