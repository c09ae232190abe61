// The storage's own error: a path without a row. It becomes an Error of domain
// "OrvaneDriveFS.MetadataStorageError" with code 0.
#pragma once

#include <string>

#include "Platform/Error.h"

struct MetadataStorageError {
    static constexpr const char* kDomain = "OrvaneDriveFS.MetadataStorageError";
    static Error fileAtPathNotFound(const std::string& path)
    {
        return Error::make(kDomain, 0, "File at " + path + " not found");
    }
    static bool isFileAtPathNotFound(const Error& error) { return error.domain == kDomain && error.code == 0; }
};
