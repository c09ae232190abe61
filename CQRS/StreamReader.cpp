// Chunked line reading of a file.
#include "CQRS/StreamReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Platform/FileSystem/PosixError.h"

namespace cqrs {

// Reads a file in chunks through a descriptor that the reader owns until its destructor closes it.
// nextLine cuts lines from m_buffer while a delimiter is found there; otherwise it compacts the
// buffer, reads another chunk and searches again. End of file and a read error both set m_isAtEOF,
// so callers need readError to tell them apart.
Expected<std::unique_ptr<StreamReader>> StreamReader::create(const std::filesystem::path& path,
                                                             std::string delimiter, std::size_t chunkSize)
{
    int fileDescriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fileDescriptor < 0)
        return makeUnexpected(posixError(errno, path.string() + ": open for reading"));
    // An empty delimiter would match without advancing and give empty lines forever.
    if (delimiter.empty())
        delimiter.push_back('\n');
    // With a chunk size of 0, read would return 0, which nextLine takes for the end of the file.
    if (chunkSize == 0)
        chunkSize = 4096;
    return std::unique_ptr<StreamReader>(new StreamReader(fileDescriptor, std::move(delimiter), chunkSize));
}

StreamReader::StreamReader(int fileDescriptor, std::string delimiter, std::size_t chunkSize)
    : m_chunkSize(chunkSize), m_fileDescriptor(fileDescriptor), m_delimiter(std::move(delimiter))
{
    m_buffer.reserve(chunkSize);
}

StreamReader::~StreamReader() { ::close(m_fileDescriptor); }

std::optional<std::string> StreamReader::nextLine()
{
    if (m_isAtEOF)
        return std::nullopt;
    for (;;) {
        auto found = m_buffer.find(m_delimiter, m_searchFrom);
        if (found != std::string::npos) {
            std::string line = m_buffer.substr(m_bufferStart, found - m_bufferStart);
            m_bufferStart = found + m_delimiter.size();
            m_searchFrom = m_bufferStart;
            return line;
        }
        // A delimiter may straddle the end of what has been read so far: search its tail again.
        m_searchFrom = std::max(m_bufferStart, m_buffer.size() >= m_delimiter.size() - 1
                                                   ? m_buffer.size() - (m_delimiter.size() - 1)
                                                   : std::size_t{0});
        // Drop the bytes already returned before growing the buffer.
        if (m_bufferStart > 0) {
            // Example with delimiter || and buffer ab||cd|: after ab is returned, m_bufferStart is
            // 4 and m_searchFrom becomes 6; the move leaves cd| with m_searchFrom 2, at the lone
            // bar.
            std::size_t remaining = m_buffer.size() - m_bufferStart;
            std::memmove(m_buffer.data(), m_buffer.data() + m_bufferStart, remaining);
            m_buffer.resize(remaining);
            m_searchFrom -= m_bufferStart;
            m_bufferStart = 0;
        }
        std::size_t oldSize = m_buffer.size();
        m_buffer.resize(oldSize + m_chunkSize);
        ssize_t count;
        do {
            count = ::read(m_fileDescriptor, m_buffer.data() + oldSize, m_chunkSize);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            // What was read of a line cut short by the error is not a line: end here.
            m_readError = posixError(errno, "read");
            m_isAtEOF = true;
            m_buffer.clear();
            return std::nullopt;
        }
        // A read may return less than a chunk; cutting the buffer to the bytes received keeps the
        // zero padding from resize out of the lines.
        m_buffer.resize(oldSize + static_cast<std::size_t>(count));
        if (count == 0) {
            m_isAtEOF = true;
            // Empty here means the file was empty or ended with a delimiter, so no extra empty
            // line follows.
            if (m_buffer.empty())
                return std::nullopt;
            std::string line = std::move(m_buffer);
            m_buffer.clear();
            return line;
        }
    }
}

}  // namespace cqrs
