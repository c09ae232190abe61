// Sealing and opening stored secrets with OpenSSL's AES-256-GCM under per-installation keys.
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/Text/Base64.h"
#include "Platform/Text/JsonText.h"

namespace {
// First byte of a sealed value. open() refuses any other number, so changing it makes values
// already stored unreadable.
constexpr unsigned char kFormat = 1;
constexpr size_t kKeyLength = 32;    // AES-256
constexpr size_t kNonceLength = 12;  // GCM's standard nonce
constexpr size_t kTagLength = 16;

Error cipherError(int code, std::string message) { return Error::make(OVSimpleDataCipher::kErrorDomain, code, std::move(message)); }

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }


// Holds an exclusive advisory lock on a file for its lifetime; processes that make keys take it in turn.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path)
    {
        // The file serves only as something to lock; nothing is read from it or written to it.
        // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to a program started
        // by exec, and O_NOFOLLOW makes the open fail when the last path component is a symbolic
        // link.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // LOCK_EX waits until the present holder lets go. If locking fails the descriptor is
        // closed and reset, so a non-negative m_fd means the lock is held.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    // A copy would close the same descriptor a second time and release the lock early.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
}  // namespace

OVSimpleDataCipher::OVSimpleDataCipher(std::shared_ptr<KeychainBackend> keychain, std::filesystem::path lockFolder)
    : m_keychain(std::move(keychain)), m_lockFolder(std::move(lockFolder))
{
}

std::shared_ptr<OVSimpleDataCipher> OVSimpleDataCipher::shared()
{
    static const std::shared_ptr<OVSimpleDataCipher> cipher = [] {
        std::filesystem::path support = ApplicationSupportPaths::supportFolder().value_or(std::filesystem::path());
        std::filesystem::path privateFolder = support / "Private";
        return std::make_shared<OVSimpleDataCipher>(KeychainBackend::makeDefault(privateFolder / "Keychain"),
                                                    privateFolder);
    }();
    return cipher;
}

std::string OVSimpleDataCipher::accountForKeyText(const std::string& keyText)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes(keyText), keyText.size(), digest);
    static const char* digits = "0123456789abcdef";
    std::string account;
    // Two digits per byte, high half first: 0xa7 gives "a7", so the 32-byte digest becomes 64
    // characters.
    for (unsigned char c : digest) {
        account.push_back(digits[c >> 4]);
        account.push_back(digits[c & 15]);
    }
    return account;
}

// Looks in the cache, then in the keychain under the file lock, and makes a key only when both
// have none and create is set. The cache is filled at the end only, so a failure or a missing key
// is not remembered and the next call asks the keychain again.
Expected<std::optional<std::string>> OVSimpleDataCipher::keyFor(const std::string& account, bool create) const
{
    {
        // The block ends the mutex before the slow keychain work. Two threads may therefore both
        // miss here; the file lock then lets them through one by one, and the second finds the key
        // the first stored.
        MutexLock lock(m_mutex);
        if (auto found = m_keys.find(account); found != m_keys.end())
            return std::optional<std::string>(found->second);
    }
    if (!m_keychain)
        return makeUnexpected(cipherError(kKeychainFailure, "No keychain"));
    (void)ApplicationSupportPaths::createDirectories(m_lockFolder);
    // Held until the function returns, so that looking up, making and storing are one step between
    // processes. Without it two of them could both find no key and store different ones, and
    // values sealed under the replaced key could no longer be opened.
    FileLock fileLock(m_lockFolder / kLockFileName);
    if (!fileLock.locked())
        return makeUnexpected(cipherError(kKeychainFailure, "Cannot lock " + std::string(kLockFileName)));
    auto stored = m_keychain->load(kKeychainService, account);
    if (!stored)
        return makeUnexpected(Error::wrapping(kErrorDomain, kKeychainFailure, "Cannot read the cipher key", stored.error()));
    std::optional<std::string> key = std::move(*stored);
    // AES-256 reads 32 bytes from the key pointer whatever the string's size, so another length
    // must not get further. It is reported, not replaced by a new key, since a new key could not
    // open what was sealed before.
    if (key && key->size() != kKeyLength)
        return makeUnexpected(cipherError(kKeychainFailure, "The cipher key in the keychain is damaged"));
    if (!key) {
        if (!create)
            return std::optional<std::string>();
        std::string made(kKeyLength, '\0');
        if (RAND_bytes(bytes(made), static_cast<int>(made.size())) != 1)
            return makeUnexpected(cipherError(kCryptoFailure, "No random bytes for a cipher key"));
        if (auto saved = m_keychain->store(kKeychainService, account, made); !saved)
            return makeUnexpected(Error::wrapping(kErrorDomain, kKeychainFailure, "Cannot keep the cipher key", saved.error()));
        // Read back what the keychain holds, so that a key only counts once it can be found again.
        auto again = m_keychain->load(kKeychainService, account);
        if (!again || !*again || **again != made)
            return makeUnexpected(cipherError(kKeychainFailure, "The cipher key was not kept by the keychain"));
        key = std::move(made);
    }
    MutexLock lock(m_mutex);
    // emplace leaves an entry that another thread added in the meantime.
    m_keys.emplace(account, *key);
    return key;
}

Expected<std::string> OVSimpleDataCipher::seal(const std::string& text, const std::string& keyText) const
{
    if (keyText.empty())
        return makeUnexpected(cipherError(kInvalidKey, "Empty key text"));
    std::string account = accountForKeyText(keyText);
    // With create set, keyFor answers either an error, which TRY passes to the caller, or a key,
    // so the optional can be dereferenced without a test.
    std::string key = *TRY(keyFor(account, true));
    // Sized once for all parts, which are then written in place. A 5-byte text takes 1 + 12 + 5 +
    // 16 = 34 bytes: format at 0, nonce at 1, ciphertext at 13, tag at 18.
    std::string sealed(1 + kNonceLength + text.size() + kTagLength, '\0');
    sealed[0] = static_cast<char>(kFormat);
    unsigned char* nonce = bytes(sealed) + 1;
    // Drawn anew for each value, because GCM loses its protection when a nonce is used twice under
    // one key.
    if (RAND_bytes(nonce, kNonceLength) != 1)
        return makeUnexpected(cipherError(kCryptoFailure, "No random bytes for a nonce"));
    // open() must build exactly the same bytes, or the tag will not match.
    std::string aad = sealed.substr(0, 1) + account;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    unsigned char* out = nonce + kNonceLength;
    int length = 0;
    // The order is fixed: choose the cipher, set the nonce length, then give key and nonce, then
    // the authenticated data (null output), then the text, and ask for the tag only after the
    // final step. The chain stops at the first failure. GCM is a stream mode, so the update must
    // already yield as many bytes as the text has.
    bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
              EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), nonce) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(aad), static_cast<int>(aad.size())) == 1 &&
              EVP_EncryptUpdate(context.get(), out, &length, bytes(text), static_cast<int>(text.size())) == 1 &&
              static_cast<size_t>(length) == text.size() && EVP_EncryptFinal_ex(context.get(), out + length, &length) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, out + text.size()) == 1;
    // Comes before the test of ok, so this call's copy of the key is wiped on success and failure
    // alike; the copy in m_keys stays for later calls.
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok)
        return makeUnexpected(cipherError(kCryptoFailure, "Enciphering failed"));
    return Base64::encode(sealed);
}

Expected<std::string> OVSimpleDataCipher::open(const std::string& sealedText, const std::string& keyText) const
{
    if (keyText.empty())
        return makeUnexpected(cipherError(kInvalidKey, "Empty key text"));
    auto sealed = Base64::decode(sealedText);
    if (!sealed)
        return makeUnexpected(cipherError(kMalformed, "Not base64"));
    // The least size is 1 + 12 + 16 = 29 bytes, which is a sealed empty text. The check also keeps
    // the subtraction for cipherLength from wrapping below zero.
    if (sealed->size() < 1 + kNonceLength + kTagLength || static_cast<unsigned char>((*sealed)[0]) != kFormat)
        return makeUnexpected(cipherError(kMalformed, "Not a sealed value"));
    std::string account = accountForKeyText(keyText);
    auto found = TRY(keyFor(account, false));
    if (!found)
        return makeUnexpected(cipherError(kMissingKey, "No cipher key for this key text"));
    std::string key = std::move(*found);
    const unsigned char* nonce = bytes(*sealed) + 1;
    const unsigned char* cipher = nonce + kNonceLength;
    // What remains between nonce and tag: 34 bytes in all leave 34 - 1 - 12 - 16 = 5.
    size_t cipherLength = sealed->size() - 1 - kNonceLength - kTagLength;
    std::string tag = sealed->substr(sealed->size() - kTagLength);
    std::string aad = sealed->substr(0, 1) + account;
    // The 16 bytes beyond the ciphertext's length are spare room for the library and are cut off
    // by the resize below.
    std::string plain(cipherLength + 16, '\0');
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0, total = 0;
    bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
              EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), nonce) == 1 &&
              EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(aad), static_cast<int>(aad.size())) == 1 &&
              EVP_DecryptUpdate(context.get(), bytes(plain), &length, cipher, static_cast<int>(cipherLength)) == 1;
    total = length;
    // The expected tag must be set before the final step, which is where it is compared. Keeping
    // this result apart from ok lets a mismatch be reported as kAuthenticationFailed, and a
    // failure in the earlier steps as kCryptoFailure.
    bool authentic = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) == 1 &&
                     EVP_DecryptFinal_ex(context.get(), bytes(plain) + total, &length) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok)
        return makeUnexpected(cipherError(kCryptoFailure, "Deciphering failed"));
    if (!authentic) {
        // The update has already written deciphered bytes here before the tag was checked, so they
        // are wiped and not returned.
        OPENSSL_cleanse(plain.data(), plain.size());
        return makeUnexpected(cipherError(kAuthenticationFailed, "The sealed value failed its authentication"));
    }
    plain.resize(static_cast<size_t>(total + length));
    if (!isValidUTF8(plain)) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return makeUnexpected(cipherError(kNotText, "The opened value is not UTF-8 text"));
    }
    return plain;
}

std::optional<std::string> OVSimpleDataCipher::encryptString(const std::string& text, const std::string& encryptionKey) const
{
    auto sealed = seal(text, encryptionKey);
    if (!sealed) {
        std::printf("Error while encription: %s\n", sealed.error().description().c_str());
        // Flushed so that the line appears at once even when standard output is a pipe or a file
        // and thus buffered.
        std::fflush(stdout);
        return std::nullopt;
    }
    return std::move(*sealed);
}

std::optional<std::string> OVSimpleDataCipher::decryptString(const std::string& text, const std::string& encryptionKey) const
{
    auto opened = open(text, encryptionKey);
    if (!opened) {
        // Bytes that are not text give none without a line, as every caller expects of the cipher.
        if (opened.error().code != kNotText) {
            std::printf("Error while decription: %s\n", opened.error().description().c_str());
            std::fflush(stdout);
        }
        return std::nullopt;
    }
    return std::move(*opened);
}
