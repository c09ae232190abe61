// Reads and deletes the generic-password items in which older installations kept per-drive settings.
// An item's key is "user@domain": the account is the whole key, the service the text after the first at
// sign (up to the second one). Nothing writes new items.
#pragma once

#include <optional>
#include <string>

#include "Components/Authentication/Keychain/KeychainBackend.h"

// Class operations only; each blocks the calling thread for the keychain's work. The keychain is the
// default one the process made (KeychainBackend::makeDefault) and must outlive the call.
class KeychainStore {
public:
    KeychainStore() = delete;

    // The item's data, or none (also for a key without an at sign, without touching the keychain).
    static std::optional<std::string> loadValueForKey(KeychainBackend& keychain, const std::string& key);
    // Deletes the item; reports nothing; a missing item is not an error.
    static void deleteValueForKey(KeychainBackend& keychain, const std::string& key);
    // The service part of a key, none with fewer than two parts.
    static std::optional<std::string> serviceForKey(const std::string& key);
};
