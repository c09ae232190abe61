// Where the co-editing session reads the scheduled uploads of a drive and learns of their changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Components/Collaboration/CollaborationUpload.h"

// Thread-safe: all methods. Observers may be called on any thread.
class CollaborationUploadsProvider {
public:
    using Observer = std::function<void(const std::vector<CollaborationUpload>& uploads)>;

    virtual ~CollaborationUploadsProvider() = default;
    virtual std::vector<CollaborationUpload> scheduledUploads(const std::string& driveId) = 0;
    // Called with the whole list (every drive) on each change, as long as the token lives.
    [[nodiscard]] virtual std::shared_ptr<void> observe(Observer observer) = 0;
};
