// The SHA-512 checksum of a local file, for the upload engine: 128 lower-case hexadecimal characters.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

struct evp_md_ctx_st;  // OpenSSL's digest context

// Thread-safe: all functions (no state); a Stream is used by one thread at a time.
class DKFileChecksumCalculator {
public:
    // The checksum of bytes fed in pieces, as of a file read in order.
    class Stream {
    public:
        Stream();
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        void update(const void* bytes, std::size_t size);
        // The checksum of everything fed; none after a failure or a second finish().
        std::optional<std::string> finish();

    private:
        evp_md_ctx_st* m_context;
        bool m_ok = false;
    };

    // None when the file cannot be opened or read.
    static std::optional<std::string> checksumForFileWithPath(const std::filesystem::path& path);
};
