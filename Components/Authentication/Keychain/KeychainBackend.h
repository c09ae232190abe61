// The keychain layer: generic-password items identified by a service and an account, whose data is
// opaque bytes. Two backends: the session's Secret Service (libsecret) when one runs, else an enciphered
// file private to the user.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Error.h"

// Thread-safe: all methods; each blocks the calling thread for the store's work.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    // The item's data; none when there is no such item.
    virtual Expected<std::optional<std::string>> load(const std::string& service, const std::string& account) = 0;
    // Creates or replaces the item.
    virtual Status store(const std::string& service, const std::string& account, const std::string& data) = 0;
    // Removes the item; a missing item is not an error.
    virtual Status remove(const std::string& service, const std::string& account) = 0;
    virtual std::string name() const = 0;

    // The Secret Service when the session offers one, else the file keychain in the private folder.
    static std::shared_ptr<KeychainBackend> makeDefault(const std::filesystem::path& privateFolder);
};
