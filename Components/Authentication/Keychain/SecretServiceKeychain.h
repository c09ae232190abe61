// The keychain over the session's Secret Service (libsecret): generic-password items of the schema
// "com.orvane.Keychain" with the attributes "service" and "account".
#pragma once

#include "Components/Authentication/Keychain/KeychainBackend.h"

// Thread-safe: all methods (libsecret's synchronous calls).
class SecretServiceKeychain final : public KeychainBackend {
public:
    static constexpr const char* kErrorDomain = "com.orvane.keychain.secretService";

    // True when the session bus offers a Secret Service that opens a session.
    static bool isAvailable();

    Expected<std::optional<std::string>> load(const std::string& service, const std::string& account) override;
    Status store(const std::string& service, const std::string& account, const std::string& data) override;
    Status remove(const std::string& service, const std::string& account) override;
    std::string name() const override { return "secret-service"; }
};
