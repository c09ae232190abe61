// Writing one object graph to a file as a keyed archive and reading it back, behind an interface so
// that a service's storage can be replaced in tests.
#pragma once

#include <filesystem>

#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchiveClasses.h"
#include "Platform/KeyedArchive/KeyedArchiveValue.h"

// Implementations are stateless or thread-safe.
class DKKeyedArchivingProtocol {
public:
    virtual ~DKKeyedArchivingProtocol() = default;

    // Archives `object` and replaces the file at `path` atomically (mode 0600). Fails with the archiver's
    // error, or with the write's error; the file is then unchanged.
    [[nodiscard]] virtual Status archiveRootObject(const KeyedArchiveValue& object,
                                                   const std::filesystem::path& path) = 0;
    // The root object of the archive at `path`, building only the model classes in `allowedClasses`.
    // Fails with the read's error, or with "com.orvane.DKKeyedArchiving" -1 "Unable to read root object"
    // when no object results (the unarchiver's error is kept in its user info).
    [[nodiscard]] virtual Expected<KeyedArchiveValue> unarchiveObjectWithFile(
        const std::filesystem::path& path, const KeyedArchiveClasses& allowedClasses) = 0;
};
