// The endpoints a client (the command-line tool, the file-manager extension) accepts from a ports file:
// only this system's own ones, so a ports file someone else wrote never sends its calls (and a password)
// anywhere else.
#pragma once

#include <filesystem>
#include <string>

// Stateless.
struct LocalEndpoints {
    // "tcp://127.0.0.1:<port 1-65535>", or "ipc://<socket>" whose folder is exactly runtimeFolder (a
    // lexically normal absolute path without "." or ".." parts).
    static bool isLocal(const std::string& endpoint, const std::filesystem::path& runtimeFolder);
};
