// Moves a drive's pending and failed uploads out of the drive (to the desktop) before the drive is
// removed, so that nothing the user wrote is lost with it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"

// Thread-safe: all methods. The completion runs exactly once, on the main queue, with none on success or
// an object of texts that describes the failure.
class UploadingFilesMigrating {
public:
    using Completion = std::function<void(std::optional<nlohmann::json> failure)>;

    virtual ~UploadingFilesMigrating() = default;
    virtual void migrateUploadingFiles(const std::shared_ptr<Drive>& drive, Completion completion) = 0;
};
