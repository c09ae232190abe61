// The name of a bucket: the per-drive (warehouse) or the local-event bucket of one drive. It names the
// bucket's pipeline and its archive file, and is what the registry lists.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Value type.
struct BucketId {
    enum class Base { perDrive, localEvent };
    Base base = Base::perDrive;
    std::string driveId;

    static BucketId perDrive(std::string driveId) { return {Base::perDrive, std::move(driveId)}; }
    static BucketId localEvent(std::string driveId) { return {Base::localEvent, std::move(driveId)}; }

    bool operator==(const BucketId&) const = default;
    bool isLocal() const { return base == Base::localEvent; }

    // {"base": "perDrive"|"localEvent", "driveId": id}
    nlohmann::json keyed() const;
    // Fails on any other "base" (also "general") and on a missing "driveId".
    static Expected<BucketId> fromKeyed(const nlohmann::json& keyed);
    // perDrive(driveId: "<id>"): the log form and the archive file's name without ".archive".
    std::string text() const;
};
