// The cipher of the secrets the application stores and reads again (the drives' tokens, the proxy
// password of the user preferences). Each value is sealed with AES-256-GCM under a random 32-byte key
// that this installation makes once and keeps in the keychain layer (Secret Service, or the 0600 file
// keychain where none runs); the key text a caller passes only selects which keychain item holds that
// key. A sealed value that fails authentication (another key text, another installation, damaged bytes)
// is an error, never garbage.
//
// Sealed form: standard base64 (RFC 4648, "=" padding, no line breaks) of one format byte (1), a 12-byte
// random nonce, the ciphertext and the 16-byte tag; the format byte and the item's account are bound as
// authenticated data. Sealing the same text twice gives two different texts.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/UserInfo/OVDataCipher.h"
#include "Components/Authentication/Keychain/KeychainBackend.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_mutex guards the cache of keys already loaded; the keychain and the lock
// file are used outside it. Processes agree on a key through an advisory lock on a file in lockFolder,
// taken while a key is looked up and, when missing, made and stored.
class OVSimpleDataCipher final : public OVDataCipher {
public:
    static constexpr const char* kErrorDomain = "com.orvane.SimpleDataCipher";
    // The keychain service of the key items; the account is derived from the caller's key text.
    static constexpr const char* kKeychainService = "com.orvane.SimpleDataCipher";
    static constexpr const char* kLockFileName = "SimpleDataCipher.lock";
    // Error codes of kErrorDomain.
    static constexpr int kInvalidKey = 1;         // an empty key text
    static constexpr int kKeychainFailure = 2;    // the keychain could not give or keep the key
    static constexpr int kMissingKey = 3;         // opening under a key text that has no key here
    static constexpr int kMalformed = 4;          // not base64, or too short to be a sealed value
    static constexpr int kAuthenticationFailed = 5;
    static constexpr int kCryptoFailure = 6;      // the cryptography library failed
    static constexpr int kNotText = 7;            // opened bytes that are not UTF-8

    // keychain: where the keys live (must not be null); lockFolder: where the cross-process lock file is
    // (created 0700 when missing).
    OVSimpleDataCipher(std::shared_ptr<KeychainBackend> keychain, std::filesystem::path lockFolder);
    // The process's cipher over the default keychain (KeychainBackend::makeDefault with the support
    // folder's "Private/Keychain"), locking in the support folder's "Private". Made once per process.
    static std::shared_ptr<OVSimpleDataCipher> shared();

    // Seals a text. Makes this key text's key (once per installation) when there is none yet.
    [[nodiscard]] Expected<std::string> seal(const std::string& text, const std::string& keyText) const;
    // Opens a sealed text. Never makes a key: without one the error is kMissingKey.
    [[nodiscard]] Expected<std::string> open(const std::string& sealed, const std::string& keyText) const;

    // OVDataCipher: seal / open, with a failure written as one line to standard output ("Error while
    // encription: " or "Error while decription: " and the error's description, which never holds the
    // text or a key) and answered as none.
    std::optional<std::string> encryptString(const std::string& text, const std::string& encryptionKey) const override;
    std::optional<std::string> decryptString(const std::string& text, const std::string& encryptionKey) const override;

    // The keychain account of a key text: a hex SHA-256 of it, so the key text never shows in the
    // keychain's attributes.
    static std::string accountForKeyText(const std::string& keyText);

private:
    // The key of an account: from the cache, else the keychain; made and stored when `create` and none
    // exists. Empty optional (no error) when there is none and `create` is false.
    Expected<std::optional<std::string>> keyFor(const std::string& account, bool create) const;

    // Set once in the constructor.
    const std::shared_ptr<KeychainBackend> m_keychain;
    const std::filesystem::path m_lockFolder;
    mutable Mutex m_mutex;
    mutable std::map<std::string, std::string> m_keys GUARDED_BY(m_mutex);
};
