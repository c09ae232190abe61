// Keeps each drive's token in the keychain layer (one item per drive, its JSON form as the item's data),
// and makes the token of a finished login. Tokens are secrets: nothing here logs them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Token.h"
#include "Components/Authentication/Keychain/KeychainBackend.h"
#include "Components/Authentication/Model/LoginContext.h"

// Thread-safe: all methods (the keychain is).
class TokenKeychain {
public:
    static constexpr const char* kService = "com.orvane.drive-token";

    explicit TokenKeychain(std::shared_ptr<KeychainBackend> keychain);

    Status storeToken(const Token& token);
    // The drive's token; none when the keychain holds none.
    Expected<std::optional<Token>> tokenForDrive(const std::string& driveUUID);
    Status removeTokenForDrive(const std::string& driveUUID);

    // The token of a completed login: the context's identifier as the drive's UUID, the payload's tokens,
    // user and workgroup, and the domain as typed (else the resolved domain's address). None without an
    // access token.
    static std::optional<Token> tokenFromLoginContext(const LoginContext& context);

private:
    // Set once in the constructor.
    const std::shared_ptr<KeychainBackend> m_keychain;
};
