// The current user's home folder, as every program of the product finds it.
#pragma once

#include <filesystem>

// Stateless; thread-safe (reads the environment and the account database).
class HomeFolder {
public:
    // $HOME when it is absolute, else the account's home folder when that is absolute (a service started
    // without HOME), else an empty path.
    static std::filesystem::path path();
};
