#include "FileSystem/Transfers/Upload/DKUploadChecksumCalculator.h"

#include <openssl/evp.h>

#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"

namespace {

class Sha512Stream final : public upload::OVChecksumStream {
public:
    Sha512Stream() : m_context(EVP_MD_CTX_new()) { m_ok = m_context && EVP_DigestInit_ex(m_context, EVP_sha512(), nullptr) == 1; }
    ~Sha512Stream() override { EVP_MD_CTX_free(m_context); }
    Sha512Stream(const Sha512Stream&) = delete;
    Sha512Stream& operator=(const Sha512Stream&) = delete;

    void update(const void* bytes, std::size_t size) override
    {
        m_ok = m_ok && EVP_DigestUpdate(m_context, bytes, size) == 1;
    }

    std::optional<std::string> finish() override
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context, digest, &length) != 1)
            return std::nullopt;
        m_ok = false;
        static const char* kHex = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            text.push_back(kHex[digest[i] >> 4]);
            text.push_back(kHex[digest[i] & 0xf]);
        }
        return text;
    }

private:
    EVP_MD_CTX* m_context;
    bool m_ok = false;
};

}  // namespace

std::optional<std::string> DKUploadChecksumCalculator::checksumForFile(const std::string& path)
{
    return DKFileChecksumCalculator::checksumForFileWithPath(path);
}

std::unique_ptr<upload::OVChecksumStream> DKUploadChecksumCalculator::checksumStream()
{
    return std::make_unique<Sha512Stream>();
}
