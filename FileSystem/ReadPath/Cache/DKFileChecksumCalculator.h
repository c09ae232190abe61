// The SHA-512 checksum of a local file, for the upload engine: 128 lower-case hexadecimal characters.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Thread-safe: all functions (no state).
class DKFileChecksumCalculator {
public:
    // None when the file cannot be opened or read.
    static std::optional<std::string> checksumForFileWithPath(const std::filesystem::path& path);
};
