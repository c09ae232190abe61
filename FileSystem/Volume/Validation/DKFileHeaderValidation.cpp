/*
 * Checks whether an Office document starts with one of two known four-byte signatures. Other
 * extensions are not opened at all, and a file that cannot be opened or read is reported apart
 * from one whose bytes are wrong. The cloud-side wrapper first maps a cloud path to its local
 * copy.
 */
#include "FileSystem/Volume/Validation/DKFileHeaderValidation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

OrvaneDriveFSFileVerifier::HeaderTest OrvaneDriveFSFileVerifier::testFileHeader(const std::filesystem::path& path) const
{
    std::string extension = path.extension().string();
    if (extension != ".pptx" && extension != ".docx" && extension != ".xlsx")
        return HeaderTest::notTested;
    // Dropping the first character is fine here, as the extension is one of three that begin with
    // a dot.
    nlohmann::json params{{"extension", extension.substr(1)}, {"filename", path.string()}};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (m_logger)
            m_logger->error("[isFileHeaderValid] file open error testing header", params);
        return HeaderTest::unreadable;
    }
    unsigned char bytes[4] = {0, 0, 0, 0};
    size_t done = 0;
    // A read may return less than asked, say 2 bytes and then 2 more, so the loop goes on until
    // four are in or the file ends.
    while (done < sizeof bytes) {
        ssize_t got = ::read(fd, bytes + done, sizeof bytes - done);
        // An interrupted read has transferred nothing and is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (m_logger)
                m_logger->error("[isFileHeaderValid] file read error testing header", params);
            ::close(fd);
            return HeaderTest::unreadable;
        }
        if (got == 0)
            break;  // shorter than four bytes: the missing bytes count as zero
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    // An empty file leaves four zeros, which match neither signature, so it is invalid rather than
    // unreadable.
    return isNormalMSFileHeader(bytes) || isPasswordProtectedMSFileHeader(bytes) ? HeaderTest::valid : HeaderTest::invalid;
}

bool OrvaneDriveFSFileVerifier::isNormalMSFileHeader(const unsigned char bytes[4])
{
    static const unsigned char kZip[4] = {0x50, 0x4B, 0x03, 0x04};
    return std::memcmp(bytes, kZip, 4) == 0;
}

bool OrvaneDriveFSFileVerifier::isPasswordProtectedMSFileHeader(const unsigned char bytes[4])
{
    static const unsigned char kCompound[4] = {0xD0, 0xCF, 0x11, 0xE0};
    return std::memcmp(bytes, kCompound, 4) == 0;
}

DKFileHeaderValidation::DKFileHeaderValidation(LocalCachePath localCachePath, std::shared_ptr<Logger> logger)
    : m_localCachePath(std::move(localCachePath)), m_fileVerifier(std::move(logger))
{
}

bool DKFileHeaderValidation::validateHeader(const std::string& cloudPath)
{
    // The verifier needs a path on the local disk, so the cloud path is translated first.
    return m_fileVerifier.fileHeaderValid(m_localCachePath(cloudPath));
}
