// The keychain used where no Secret Service runs: items in a JSON file (mode 0600) in the private folder,
// each value enciphered with AES-256-GCM under a random key made at first use and kept in its own 0600
// file. Service and account are bound to each value as authenticated data, so a value cannot be moved to
// another item unnoticed.
#pragma once

#include <filesystem>
#include <mutex>

#include "Components/Authentication/Keychain/KeychainBackend.h"
#include "Platform/FileSystem/LockedFileStore.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Processes share the folder safely: every access holds the keychain's file lock
// (".keychain.json.lock"), under which the items are read again, changed and replaced through a unique
// temporary file, and the key is made once. m_mutex orders the threads of this instance.
class FileKeychain final : public KeychainBackend {
public:
    static constexpr const char* kItemsFileName = "keychain.json";
    static constexpr const char* kKeyFileName = "keychain.key";
    static constexpr const char* kErrorDomain = "com.orvane.keychain.file";

    explicit FileKeychain(std::filesystem::path folder);

    Expected<std::optional<std::string>> load(const std::string& service, const std::string& account) override;
    Status store(const std::string& service, const std::string& account, const std::string& data) override;
    Status remove(const std::string& service, const std::string& account) override;
    std::string name() const override { return "file"; }

private:
    // Both under the file lock.
    Expected<std::string> keyLocked(bool create) REQUIRES(m_mutex);
    Expected<ExclusiveFileLock> lockFiles(bool create);

    // Set once in the constructor.
    const std::filesystem::path m_folder;
    // Guards the two files.
    Mutex m_mutex;
};
