// Path rules of the engine: every in-memory comparison of cloud paths ignores letter case; local paths
// built from cloud paths are checked to stay under their cache root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Error.h"

namespace upload {

inline constexpr const char* kUploadPathErrorDomain = "upload.UploadPathError";

// The locale-independent Unicode lower-case mapping of a path: the key of path-keyed rows and commands.
std::string lowercasedPath(std::string_view path);
// Precomposed (NFC) form.
std::string precomposedPath(std::string_view path);
bool equalIgnoringCase(std::string_view a, std::string_view b);

// Whether path is folder or lies under it, by whole components compared without regard to case.
bool hasCaseInsensitivePathPrefix(std::string_view path, std::string_view folder);
// `path` after its folder `source` moved to `target` (CloudPath::replacingPrefix, whole components compared
// without regard to case), the part below the folder spelled as in `path`; `path` itself when it does not
// lie under `source`.
std::string movedPath(std::string_view path, std::string_view source, std::string_view target);
// The path after its first `count` user-perceived characters.
std::string dropGraphemes(std::string_view path, std::size_t count);
std::size_t graphemeCount(std::string_view text);

// A cloud path that comes from the host: absolute, without "." or ".." components and without NUL.
Status validateCloudPath(std::string_view path);
// root joined with the relative parts; fails unless the result stays under root.
Expected<std::string> joinUnderRoot(std::string_view root, const std::vector<std::string>& parts);
// Whether path lies strictly under root, lexically.
bool isUnderRoot(std::string_view path, std::string_view root);

}  // namespace upload
