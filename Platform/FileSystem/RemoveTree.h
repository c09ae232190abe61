// Removal of an item and everything under it, while other threads may remove parts of it too.
#pragma once

#include <filesystem>
#include <system_error>

// Removes `path` and, for a folder, all it holds; a missing path is no error. Entries that another
// thread or process removes meanwhile are not errors either: std::filesystem::remove_all gives up
// at the first entry that vanished under it, leaving the rest of the tree behind. Returns the first
// other error (a permission, a busy mount); the tree is then partly removed.
std::error_code removeTree(const std::filesystem::path& path);
