// Splitting of "/"-separated cloud paths into a directory and an item name, as the lock cache keys them:
// a trailing separator is ignored, an item directly under the root has the root as its directory, and a
// path without a separator has the empty directory.
#pragma once

#include <string>
#include <string_view>

namespace locking {

// Stateless; thread-safe.
class LockPath {
public:
    LockPath() = delete;

    // "/a/b.txt" -> "/a"; "/b.txt" -> "/"; "b.txt" -> ""; "/a/b/" -> "/a"; "/" -> "/".
    static std::string directory(std::string_view path);
    // "/a/b.txt" -> "b.txt"; "/a/b/" -> "b"; "/" -> "/".
    static std::string name(std::string_view path);
    // The directory joined with the name by one separator.
    static std::string join(std::string_view directory, std::string_view name);
};

}  // namespace locking
