// Reading a local item's extended attributes on the item itself (never through a final symbolic link):
// its names, and one value, each asked again when the attributes change between the size and the read.
#pragma once

#include <string>
#include <vector>

#include "Platform/Error.h"

// Thread-safe: plain system calls. Errors are POSIX errors (ENODATA for a missing attribute, ENOTSUP
// where the file system has none).
class ExtendedAttributes {
public:
    static Expected<std::vector<std::string>> names(const std::string& path);
    static Expected<std::string> value(const std::string& path, const std::string& name);
};
