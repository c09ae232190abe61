// Reads a file as a sequence of delimited lines, one chunk at a time, so a long file is never held in
// memory at once. Lines of any length are returned whole; a last line without its delimiter is still
// returned.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Error.h"

namespace cqrs {

// Owner: one reader of the file. Thread-safety: none; use on one thread at a time.
class StreamReader {
public:
    // Opens the file for reading; fails with the system's error when it cannot.
    static Expected<std::unique_ptr<StreamReader>> create(const std::filesystem::path& path,
                                                          std::string delimiter = "\n", std::size_t chunkSize = 4096);
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // The next line without its delimiter, or nothing at the end (or after a read error, see
    // readError). Two delimiters in a row give an empty line.
    std::optional<std::string> nextLine();
    // The error that ended reading early, if any.
    const std::optional<Error>& readError() const { return m_readError; }

private:
    StreamReader(int fileDescriptor, std::string delimiter, std::size_t chunkSize);

    // Set once in the constructor.
    std::size_t m_chunkSize;
    int m_fileDescriptor;
    std::string m_delimiter;
    // Bytes read but not yet returned start at m_bufferStart; the delimiter was not found before
    // m_searchFrom, so each byte is searched once however long the line.
    std::string m_buffer;
    std::size_t m_bufferStart = 0;
    std::size_t m_searchFrom = 0;
    bool m_isAtEOF = false;
    std::optional<Error> m_readError;
};

}  // namespace cqrs
