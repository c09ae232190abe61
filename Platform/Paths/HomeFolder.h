// The current user's home folder and login name, as every program of the product finds them.
#pragma once

#include <filesystem>
#include <string>

// Stateless; thread-safe (reads the environment and the account database).
class HomeFolder {
public:
    // $HOME when it is absolute, else the account's home folder when that is absolute (a service started
    // without HOME), else an empty path.
    static std::filesystem::path path();
    // The account's login name (of the effective user), else its decimal user id: what per-user folders
    // below the support folder are named after.
    static std::string loginName();
};
