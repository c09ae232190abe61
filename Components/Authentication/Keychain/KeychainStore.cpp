// Lookup and deletion of older per-drive keychain items.
#include "Components/Authentication/Keychain/KeychainStore.h"

#include "Common/Logger/Logger.h"

// For "a@b@c" the at signs are at 1 and 3, so the service is substr(2, 1) = "b". "a@" gives an
// empty service, not none.
std::optional<std::string> KeychainStore::serviceForKey(const std::string& key)
{
    size_t first = key.find('@');
    if (first == std::string::npos)
        return std::nullopt;
    size_t second = key.find('@', first + 1);
    return key.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// A failed read is logged and then looks to the caller just like a missing item.
std::optional<std::string> KeychainStore::loadValueForKey(KeychainBackend& keychain, const std::string& key)
{
    auto service = serviceForKey(key);
    if (!service)
        return std::nullopt;
    auto value = keychain.load(*service, key);
    if (!value) {
        Logger::sharedLogger()->error("Security Framework returned with error",
                                      {{"error code", value.error().code}, {"description", value.error().message}});
        return std::nullopt;
    }
    // An empty value is logged but still returned as an empty text, which differs from none.
    if (*value && (*value)->empty())
        Logger::sharedLogger()->error("The password length must be different of 0");
    return *value;
}

// Derives the service as loadValueForKey does, so both address the same item; a key without an at
// sign is ignored.
void KeychainStore::deleteValueForKey(KeychainBackend& keychain, const std::string& key)
{
    auto service = serviceForKey(key);
    if (!service)
        return;
    (void)keychain.remove(*service, key);
}
