// The user preferences as the file-system daemon and the other non-application processes read them: the
// dictionary of one storage, with the proxy password deciphered, and the answers derived from it (log
// level, proxy). The application's full preferences (updates, defaults, migration) build on this class.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/NetworkingProxy.h"
#include "Common/UserInfo/DKUserPreferencesStorage.h"
#include "Common/UserInfo/OVDataCipher.h"

// Preference key texts read here.
struct DKUserPreferencesKeys {
    static constexpr const char* proxyEnabled = "proxy";
    static constexpr const char* authenticationRequired = "pauthentication";
    static constexpr const char* proxyType = "pproxytype";
    static constexpr const char* proxyIP = "serverip";
    static constexpr const char* proxyPort = "serverport";
    static constexpr const char* proxyUsername = "pusername";
    static constexpr const char* proxyPassword = "ppassword";
    static constexpr const char* debugLogging = "debuglogging";
};

// Thread-safe: all methods (m_mutex guards the in-memory dictionary; the storage and the cipher are
// called outside it).
class DKUserPreferences {
public:
    // cipher may be null: the stored password is then used as stored. cipherKey is the configured cipher
    // secret the password was enciphered with.
    DKUserPreferences(std::shared_ptr<DKUserPreferencesStorage> storage, std::shared_ptr<const OVDataCipher> cipher,
                      std::string cipherKey = {});

    // Loads the dictionary from the storage; a non-empty "ppassword" is replaced by its deciphered text
    // when deciphering succeeds. When the storage has nothing, the defaults are used (logged).
    void read();
    // The 13 default values (no "version"); debug logging is on by default in Staging and QA builds.
    static nlohmann::json defaultPreferences();
    // The in-memory dictionary (password in clear); reads the storage first when nothing is loaded yet.
    nlohmann::json preferences();

    // "debuglogging" as a boolean; absent reads as false.
    bool isDebugLoggingEnabled();
    // 500 (debug) when debug logging is on, else 400 (info).
    int logLevel();
    // The proxy when it is enabled and has an address and a port of at least 1; type HTTPS; the user
    // name and password only when the proxy requires authentication.
    std::optional<NetworkingProxy> proxy();

    // How a stored value reads as a boolean or an integer: booleans and numbers as such; texts as a
    // leading integer ("8080", " 12abc" -> 12) and for booleans by their first character (Y, y, T, t or
    // a digit 1-9 after optional zeros and sign); anything else false or 0.
    static bool boolValue(const nlohmann::json& value);
    static long long integerValue(const nlohmann::json& value);

private:
    // Set once in the constructor.
    const std::shared_ptr<DKUserPreferencesStorage> m_storage;
    const std::shared_ptr<const OVDataCipher> m_cipher;
    const std::string m_cipherKey;
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::optional<nlohmann::json> m_preferences;
};
