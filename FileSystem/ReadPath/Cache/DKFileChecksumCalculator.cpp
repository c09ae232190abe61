#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

std::optional<std::string> DKFileChecksumCalculator::checksumForFileWithPath(const std::filesystem::path& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context && EVP_DigestInit_ex(context, EVP_sha512(), nullptr) == 1;
    char block[4096];
    while (ok) {
        ssize_t count = ::read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            ok = false;
        else if (count == 0)
            break;
        else
            ok = EVP_DigestUpdate(context, block, static_cast<size_t>(count)) == 1;
    }
    ::close(descriptor);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (ok)
        ok = EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    if (!ok)
        return std::nullopt;
    static const char* kHex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0xf]);
    }
    return text;
}
