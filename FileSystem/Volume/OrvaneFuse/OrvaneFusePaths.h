// Access bits, POSIX errors and the FUSE host's hidden names shared by the cloud file system's source files.
#pragma once

#include <cerrno>
#include <string>

#include "Platform/Error.h"
#include "Platform/FileSystem/PosixError.h"

namespace orvanefuse {

inline constexpr const char* kPOSIXDomain = kPOSIXErrorDomain;

// Access bits of the user's rights in a cloud folder (permission data provider): 1 read, 2 write (create
// or change items), 4 delete; 3 adds an item to a folder, 7 takes one out of it.
inline constexpr int kWritePermission = 2;
inline constexpr int kDeletePermission = 4;
inline constexpr int kAddItemPermission = 3;
inline constexpr int kTakeOutItemPermission = 7;

inline Error posix(int code, std::string message) { return Error::make(kPOSIXDomain, code, std::move(message)); }
inline std::unexpected<Error> fail(int code, std::string message) { return makeUnexpected(posix(code, std::move(message))); }

// The name under which the kernel's FUSE library keeps a file that was removed while still open.
inline bool isHiddenRemovedName(const std::string& name) { return name.starts_with(".fuse_hidden"); }

}  // namespace orvanefuse
