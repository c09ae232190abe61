// The keyed-archive file reader and writer of the services: the platform's keyed-archive format, written
// atomically, read with a per-call allow-list of model classes.
#pragma once

#include "Common/DataStorage/DKKeyedArchivingProtocol.h"

// Stateless. Thread-safe: all methods.
class DKKeyedArchiving final : public DKKeyedArchivingProtocol {
public:
    static constexpr const char* kErrorDomain = "com.orvane.DKKeyedArchiving";

    [[nodiscard]] Status archiveRootObject(const KeyedArchiveValue& object, const std::filesystem::path& path) override;
    [[nodiscard]] Expected<KeyedArchiveValue> unarchiveObjectWithFile(
        const std::filesystem::path& path, const KeyedArchiveClasses& allowedClasses) override;
};
