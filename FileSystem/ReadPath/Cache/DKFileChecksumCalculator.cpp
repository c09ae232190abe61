/*
 * Hashes bytes fed in pieces and gives the digest as hexadecimal text; the file function feeds
 * such a stream in blocks of up to 4096 bytes. The first failure clears m_ok, which turns later
 * updates into no-ops and makes finish return none.
 */
#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

DKFileChecksumCalculator::Stream::Stream() : m_context(EVP_MD_CTX_new())
{
    m_ok = m_context && EVP_DigestInit_ex(m_context, EVP_sha512(), nullptr) == 1;
}

DKFileChecksumCalculator::Stream::~Stream()
{
    EVP_MD_CTX_free(m_context);
}

void DKFileChecksumCalculator::Stream::update(const void* bytes, std::size_t size)
{
    m_ok = m_ok && EVP_DigestUpdate(m_context, bytes, size) == 1;
}

std::optional<std::string> DKFileChecksumCalculator::Stream::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_ok || EVP_DigestFinal_ex(m_context, digest, &length) != 1)
        return std::nullopt;
    // A finalized context can't be finalized again, so a second call ends at the test above.
    m_ok = false;
    static const char* kHex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first: the byte 0x3a becomes "3a".
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0xf]);
    }
    return text;
}

std::optional<std::string> DKFileChecksumCalculator::checksumForFileWithPath(const std::filesystem::path& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    Stream stream;
    char block[4096];
    bool ok = true;
    while (ok) {
        ssize_t count = ::read(descriptor, block, sizeof block);
        // A signal broke in before any byte was read, so the read is repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            ok = false;
        else if (count == 0)
            break;
        else
            stream.update(block, static_cast<size_t>(count));
    }
    ::close(descriptor);
    return ok ? stream.finish() : std::nullopt;
}
