// Access bits, POSIX errors and the FUSE host's hidden names shared by the cloud file system's source files.
#pragma once

#include <cerrno>
#include <string>

#include "Platform/Error.h"
#include "Platform/FUSE/FuseTypes.h"
#include "Platform/FileSystem/PosixError.h"

namespace orvanefuse {

// Access bits of the user's rights in a cloud folder (permission data provider): 1 read, 2 write (create
// or change items), 4 delete; 3 adds an item to a folder, 7 takes one out of it.
inline constexpr int kWritePermission = 2;
inline constexpr int kDeletePermission = 4;
inline constexpr int kAddItemPermission = 3;
inline constexpr int kTakeOutItemPermission = 7;

// A failure in the POSIX domain: what failed and the system's text for the code.
inline std::unexpected<Error> fail(int code, const std::string& what) { return makeUnexpected(posixError(code, what)); }

// The name under which the kernel's FUSE library keeps a file that was removed while still open.
inline bool isHiddenRemovedName(const std::string& name) { return name.starts_with(kFuseHiddenPrefix); }

}  // namespace orvanefuse
