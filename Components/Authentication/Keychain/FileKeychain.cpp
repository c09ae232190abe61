// Enciphered file keychain over OpenSSL's AES-256-GCM.
#include "Components/Authentication/Keychain/FileKeychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {
constexpr size_t kKeyLength = 32;   // AES-256
constexpr size_t kNonceLength = 12; // GCM's standard nonce
constexpr size_t kTagLength = 16;

Error fileError(int code, const std::string& message) { return Error::make(FileKeychain::kErrorDomain, code, message); }

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text.push_back(digits[c >> 4]);
        text.push_back(digits[c & 15]);
    }
    return text;
}

std::optional<std::string> unhex(const std::string& text)
{
    if (text.size() % 2)
        return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        auto value = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        int high = value(text[i]), low = value(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

Expected<std::string> readFile(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return makeUnexpected(fileError(errno, "Cannot open " + path.filename().string()));
    std::string content;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    if (n < 0)
        return makeUnexpected(fileError(errno, "Cannot read " + path.filename().string()));
    return content;
}

// Writes through a 0600 temporary file and a rename, so a reader never sees half a file.
Status writePrivateFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return makeUnexpected(fileError(errno, "Cannot create " + temporary.filename().string()));
    ::fchmod(fd, 0600);
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) {
            int saved = errno;
            ::close(fd);
            return makeUnexpected(fileError(saved, "Cannot write " + temporary.filename().string()));
        }
        written += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return makeUnexpected(fileError(errno, "Cannot replace " + path.filename().string()));
    return {};
}

std::string associatedData(const std::string& service, const std::string& account)
{
    return nlohmann::json::array({service, account}).dump();
}

Expected<nlohmann::json> encipher(const std::string& key, const std::string& plain, const std::string& aad)
{
    std::string nonce(kNonceLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
        return makeUnexpected(fileError(1, "No random bytes for a nonce"));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string cipher(plain.size() + 16, '\0');
    std::string tag(kTagLength, '\0');
    int length = 0, total = 0;
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
              EVP_EncryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(nonce.data())) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                                static_cast<int>(aad.size())) == 1 &&
              EVP_EncryptUpdate(context.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1;
    total = length;
    ok = ok && EVP_EncryptFinal_ex(context.get(), out + total, &length) == 1;
    total += length;
    ok = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, tag.data()) == 1;
    if (!ok)
        return makeUnexpected(fileError(2, "Enciphering failed"));
    cipher.resize(static_cast<size_t>(total));
    return nlohmann::json{{"nonce", hex(nonce)}, {"data", hex(cipher)}, {"tag", hex(tag)}};
}

Expected<std::string> decipher(const std::string& key, const nlohmann::json& item, const std::string& aad)
{
    auto field = [&](const char* name) -> std::optional<std::string> {
        auto found = item.find(name);
        return found != item.end() && found->is_string() ? unhex(found->get<std::string>()) : std::nullopt;
    };
    auto nonce = field("nonce"), cipher = field("data"), tag = field("tag");
    if (!nonce || !cipher || !tag || nonce->size() != kNonceLength || tag->size() != kTagLength)
        return makeUnexpected(fileError(3, "A keychain item is damaged"));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string plain(cipher->size() + 16, '\0');
    int length = 0, total = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
              EVP_DecryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(nonce->data())) == 1 &&
              EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                                static_cast<int>(aad.size())) == 1 &&
              EVP_DecryptUpdate(context.get(), out, &length, reinterpret_cast<const unsigned char*>(cipher->data()),
                                static_cast<int>(cipher->size())) == 1;
    total = length;
    ok = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag->data()) == 1 &&
         EVP_DecryptFinal_ex(context.get(), out + total, &length) == 1;
    if (!ok)
        return makeUnexpected(fileError(4, "A keychain item failed its authentication"));
    total += length;
    plain.resize(static_cast<size_t>(total));
    return plain;
}
}  // namespace

FileKeychain::FileKeychain(std::filesystem::path folder) : m_folder(std::move(folder)) {}

Expected<std::string> FileKeychain::keyLocked(bool create)
{
    std::filesystem::path path = m_folder / kKeyFileName;
    if (ApplicationSupportPaths::itemExists(path)) {
        std::string key = TRY(readFile(path));
        if (key.size() != kKeyLength)
            return makeUnexpected(fileError(5, "The keychain key is damaged"));
        return key;
    }
    if (!create)
        return std::string();
    TRY(ApplicationSupportPaths::createDirectories(m_folder));
    std::string key(kKeyLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1)
        return makeUnexpected(fileError(1, "No random bytes for the keychain key"));
    TRY(writePrivateFile(path, key));
    return key;
}

Expected<std::optional<std::string>> FileKeychain::load(const std::string& service, const std::string& account)
{
    std::lock_guard lock(m_mutex);
    std::filesystem::path itemsPath = m_folder / kItemsFileName;
    if (!ApplicationSupportPaths::itemExists(itemsPath))
        return std::optional<std::string>();
    std::string key = TRY(keyLocked(false));
    if (key.empty())
        return makeUnexpected(fileError(5, "The keychain key is missing"));
    auto items = nlohmann::json::parse(TRY(readFile(itemsPath)), nullptr, false);
    if (!items.is_object())
        return makeUnexpected(fileError(3, "The keychain file is damaged"));
    std::string aad = associatedData(service, account);
    auto found = items.find(aad);
    if (found == items.end())
        return std::optional<std::string>();
    return std::optional<std::string>(TRY(decipher(key, *found, aad)));
}

Status FileKeychain::store(const std::string& service, const std::string& account, const std::string& data)
{
    std::lock_guard lock(m_mutex);
    std::string key = TRY(keyLocked(true));
    std::filesystem::path itemsPath = m_folder / kItemsFileName;
    nlohmann::json items = nlohmann::json::object();
    if (ApplicationSupportPaths::itemExists(itemsPath)) {
        items = nlohmann::json::parse(TRY(readFile(itemsPath)), nullptr, false);
        if (!items.is_object())
            return makeUnexpected(fileError(3, "The keychain file is damaged"));
    }
    std::string aad = associatedData(service, account);
    items[aad] = TRY(encipher(key, data, aad));
    return writePrivateFile(itemsPath, items.dump());
}

Status FileKeychain::remove(const std::string& service, const std::string& account)
{
    std::lock_guard lock(m_mutex);
    std::filesystem::path itemsPath = m_folder / kItemsFileName;
    if (!ApplicationSupportPaths::itemExists(itemsPath))
        return {};
    auto items = nlohmann::json::parse(TRY(readFile(itemsPath)), nullptr, false);
    if (!items.is_object())
        return makeUnexpected(fileError(3, "The keychain file is damaged"));
    if (items.erase(associatedData(service, account)) == 0)
        return {};
    return writePrivateFile(itemsPath, items.dump());
}
