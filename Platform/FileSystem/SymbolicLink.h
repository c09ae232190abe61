// Reading where a symbolic link points: one readlink(2) into a buffer of the longest destination the
// kernel accepts, refusing (never cutting short) one that fills it.
#pragma once

#include <string>

#include "Platform/Error.h"

// The destination of the symbolic link at `path` (the link itself is read, never followed), byte for
// byte. Fails with a POSIX error and readlink's error number: ENOENT when nothing is there, EINVAL when
// the item is not a symbolic link, ENAMETOOLONG when the destination does not fit in PATH_MAX bytes.
Expected<std::string> symbolicLinkDestination(const std::string& path);
