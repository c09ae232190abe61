// The product's items in the session's Secret Service: every item of the keychain schema
// "com.orvane.Keychain" (the drives' tokens and the cipher's keys), whatever its service and account.
// Items of other programs are not touched.
#pragma once

#include "Platform/Error.h"

// Stateless; each call blocks for the Secret Service's work.
class SecretServiceItems {
public:
    static constexpr const char* kSchemaName = "com.orvane.Keychain";
    static constexpr const char* kErrorDomain = "com.orvane.uninstaller.secretService";

    // Whether the session bus offers a Secret Service.
    static bool isAvailable();
    // Deletes every item of the schema; success also when there was none.
    [[nodiscard]] static Status removeAll();
};
