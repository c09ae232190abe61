// The cipher that guards the secrets the application stores and reads again (the proxy password of the
// user preferences, the drives' tokens): base64 ciphertext out, clear text back, under a key text the
// caller gives.
#pragma once

#include <optional>
#include <string>

// Implementations hold no shared state; thread-safe: all methods.
class OVDataCipher {
public:
    virtual ~OVDataCipher() = default;
    // The base64 ciphertext of the text, or none when enciphering fails.
    virtual std::optional<std::string> encryptString(const std::string& text, const std::string& encryptionKey) const = 0;
    // The clear text of a base64 ciphertext, or none when deciphering fails.
    virtual std::optional<std::string> decryptString(const std::string& text, const std::string& encryptionKey) const = 0;
};
