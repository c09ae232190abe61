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

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/LockedFileStore.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/Text/JsonText.h"

namespace {
constexpr size_t kKeyLength = 32;   // AES-256
constexpr size_t kNonceLength = 12; // GCM's standard nonce
constexpr size_t kTagLength = 16;

Error fileError(int code, const std::string& message) { return Error::make(FileKeychain::kErrorDomain, code, message); }

// Two lowercase digits per byte, high half first: the byte 0xAF becomes "af". The loop variable is
// unsigned because a negative char would index outside the digits.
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

// Reverses hex: "0a" gives 0 * 16 + 10 = 10. An odd length, an uppercase digit or any other
// character gives none. An empty text gives empty bytes, which an item with empty data needs.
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
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so a link
    // put in place of the file is not read. O_CLOEXEC keeps the descriptor out of programs this
    // process starts.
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

// Serves both as the item's name in the JSON file and as the data authenticated with its value.
// The array keeps the border between the two texts: ("a", "bc") and ("ab", "c") give different
// results, where plain joining would not. Changing this form would make stored items impossible to
// find or decipher.
std::string associatedData(const std::string& service, const std::string& account)
{
    return jsonText(nlohmann::json::array({service, account}));
}

// Gives an object of three hex texts, which decipher reads back with the same key and aad. The key
// must hold kKeyLength bytes, since OpenSSL reads that many without knowing the string's size;
// keyLocked checks this.
Expected<nlohmann::json> encipher(const std::string& key, const std::string& plain, const std::string& aad)
{
    // A fresh nonce for every call, even when the same item is stored again: all items share one
    // key, and GCM loses its protection when a nonce repeats under a key.
    std::string nonce(kNonceLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
        return makeUnexpected(fileError(1, "No random bytes for a nonce"));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string cipher(plain.size() + 16, '\0');
    std::string tag(kTagLength, '\0');
    int length = 0, total = 0;
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    // The steps depend on their order: the cipher is chosen, then the nonce length, then key and
    // nonce are set, then the authenticated data goes in (null output), and the plain text comes
    // last. The first failure, a null context included, skips all the later calls.
    bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
              EVP_EncryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(nonce.data())) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                                static_cast<int>(aad.size())) == 1 &&
              EVP_EncryptUpdate(context.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1;
    // The last update overwrote the count left by the authenticated data, so length now covers the
    // enciphered bytes alone.
    total = length;
    ok = ok && EVP_EncryptFinal_ex(context.get(), out + total, &length) == 1;
    total += length;
    // The tag exists only once EVP_EncryptFinal_ex has run.
    ok = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, tag.data()) == 1;
    if (!ok)
        return makeUnexpected(fileError(2, "Enciphering failed"));
    cipher.resize(static_cast<size_t>(total));
    // Hex, because raw cipher bytes are seldom valid UTF-8, which JSON texts must be.
    return nlohmann::json{{"nonce", hex(nonce)}, {"data", hex(cipher)}, {"tag", hex(tag)}};
}

// Needs the key and aad that encipher was given. An item of the wrong shape gives code 3; a wrong
// key, another item's aad or changed bytes all give code 4 and cannot be told apart.
Expected<std::string> decipher(const std::string& key, const nlohmann::json& item, const std::string& aad)
{
    auto field = [&](const char* name) -> std::optional<std::string> {
        auto found = item.find(name);
        return found != item.end() && found->is_string() ? unhex(found->get<std::string>()) : std::nullopt;
    };
    auto nonce = field("nonce"), cipher = field("data"), tag = field("tag");
    // OpenSSL reads fixed numbers of bytes from nonce and tag, so a shorter text would be read
    // past its end. The data may have any length, even zero.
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
    // The tag must be set before the final call, which compares it with the one computed. Until
    // that succeeds the bytes in plain are unauthenticated and must not leave this function.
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

// An empty string means that there is no key yet and create is false; load turns that into an
// error. A key file of the wrong length is an error even with create, since a new key would make
// every stored item unreadable.
Expected<std::string> FileKeychain::keyLocked(bool create)
{
    // Called under the keychain's file lock: only one process ever creates the key.
    std::filesystem::path path = m_folder / kKeyFileName;
    if (ApplicationSupportPaths::itemExists(path)) {
        std::string key = TRY(readFile(path));
        if (key.size() != kKeyLength)
            return makeUnexpected(fileError(5, "The keychain key is damaged"));
        return key;
    }
    if (!create)
        return std::string();
    std::string key(kKeyLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1)
        return makeUnexpected(fileError(1, "No random bytes for the keychain key"));
    // The key is returned only after it has been written, so no item is enciphered under a key
    // that exists in memory alone.
    if (auto written = writeFileAtomically(path, key, 0600); !written)
        return makeUnexpected(fileError(written.error().code, "Cannot write " + path.filename().string()));
    return key;
}

// The lock lasts as long as the returned object, so callers keep it in a local variable until
// their work on the files is done. With create the folder is made first, as a first store may find
// none.
Expected<ExclusiveFileLock> FileKeychain::lockFiles(bool create)
{
    if (create)
        TRY(ApplicationSupportPaths::createDirectories(m_folder));
    auto lock = ExclusiveFileLock::acquire(lockPathForStore(m_folder / kItemsFileName));
    if (!lock)
        return makeUnexpected(fileError(lock.error().code, "Cannot lock the keychain"));
    return lock;
}

namespace {
// No content counts as an empty set of items, so a first store can start from it. The parser is
// told not to throw; broken JSON comes back as a discarded value, which fails the object test. A
// damaged file is therefore reported instead of being taken for an empty one.
Expected<nlohmann::json> parseItems(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return nlohmann::json::object();
    auto items = nlohmann::json::parse(*bytes, nullptr, false);
    if (!items.is_object())
        return makeUnexpected(fileError(3, "The keychain file is damaged"));
    return items;
}
}  // namespace

Expected<std::optional<std::string>> FileKeychain::load(const std::string& service, const std::string& account)
{
    // The thread mutex is taken before the file lock here, in store and in remove; keep that
    // order, since taking them in opposite orders could deadlock two threads.
    MutexLock lock(m_mutex);
    std::filesystem::path itemsPath = m_folder / kItemsFileName;
    // Tested before locking, so that looking into a keychain never used needs no folder and
    // creates none.
    if (!ApplicationSupportPaths::itemExists(itemsPath))
        return std::optional<std::string>();
    auto fileLock = TRY(lockFiles(false));
    std::string key = TRY(keyLocked(false));
    auto bytes = readStoreFile(itemsPath);
    if (!bytes)
        return makeUnexpected(fileError(bytes.error().code, "Cannot read " + itemsPath.filename().string()));
    // The file can disappear between the test above and the lock; that also counts as no item.
    if (!*bytes)
        return std::optional<std::string>();
    // Items without their key are an error and not a missing item, so the caller can tell lost
    // access from nothing stored.
    if (key.empty())
        return makeUnexpected(fileError(5, "The keychain key is missing"));
    auto items = TRY(parseItems(*bytes));
    std::string aad = associatedData(service, account);
    auto found = items.find(aad);
    if (found == items.end())
        return std::optional<std::string>();
    return std::optional<std::string>(TRY(decipher(key, *found, aad)));
}

// Makes the folder and the key when needed, then adds the item or replaces the one with the same
// service and account. The other items are carried over in their enciphered form.
Status FileKeychain::store(const std::string& service, const std::string& account, const std::string& data)
{
    MutexLock lock(m_mutex);
    auto fileLock = TRY(lockFiles(true));
    std::string key = TRY(keyLocked(true));
    std::string aad = associatedData(service, account);
    // Enciphered before the items file is touched, so a failure here leaves the stored items as
    // they were.
    auto item = TRY(encipher(key, data, aad));
    auto updated = updateStoreFileHoldingLock(m_folder / kItemsFileName,
                                   [&](const std::optional<std::string>& current) -> Expected<std::optional<std::string>> {
                                       // Parses the content handed to the callback, read under the
                                       // lock, so that items stored by other processes are kept.
                                       auto items = TRY(parseItems(current));
                                       items[aad] = item;
                                       return std::optional<std::string>(jsonText(items));
                                   });
    return updated;
}

// Does not need the key: item names are stored unenciphered, so an item can be removed even when
// the key file is lost or damaged.
Status FileKeychain::remove(const std::string& service, const std::string& account)
{
    MutexLock lock(m_mutex);
    std::filesystem::path itemsPath = m_folder / kItemsFileName;
    if (!ApplicationSupportPaths::itemExists(itemsPath))
        return {};
    auto fileLock = TRY(lockFiles(false));
    return updateStoreFileHoldingLock(itemsPath, [&](const std::optional<std::string>& current) -> Expected<std::optional<std::string>> {
        if (!current)
            return std::optional<std::string>();
        auto items = TRY(parseItems(current));
        // erase gives the number of entries removed, 0 or 1 for an object. With 0 there is nothing
        // to write, and none is returned in place of new content.
        if (items.erase(associatedData(service, account)) == 0)
            return std::optional<std::string>();
        return std::optional<std::string>(jsonText(items));
    });
}
