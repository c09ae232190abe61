// The file-system daemon's view of the user it serves: the account (drive and token), the user
// preferences and the cloud configuration, with the answers networking and file operations ask for: the
// proxy, the "Authorization" header value and whether files under a path are locked while open. Tokens
// and the proxy password pass through here but are never logged.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Account.h"
#include "Common/UserInfo/DKUserPreferences.h"
#include "Common/UserInfo/OVDataCipher.h"
#include "Common/UserInfo/OVProxyProvider.h"
#include "Common/UserInfo/OVTokenProvider.h"
#include "Platform/Dispatch/Mutex.h"

// One per process (getCurrentUser). Thread-safe: all methods. Lock order: m_updateMutex, then m_mutex.
// m_updateMutex serializes the updates (so the logger's level always matches the stored preferences);
// m_mutex guards the three fields and is never held while calling out.
class OrvaneUserInfo : public OVTokenProvider, public OVProxyProvider {
public:
    // The process-wide instance, created empty on first use.
    static std::shared_ptr<OrvaneUserInfo> getCurrentUser();

    OrvaneUserInfo() = default;

    // The cipher (and its key text, the configured cipher secret) of the preferences built by
    // updateWithDictionary; without one the proxy password is used as received.
    void setDataCipher(std::shared_ptr<const OVDataCipher> cipher, std::string cipherKey);

    // Replaces account and preferences from the reply to "drives_details": "drive" (driveName made NFC,
    // driveId, username, domainURL, actualDomainURL, userId, deviceId, mountPoint, offlinePath,
    // cloudStartPath), "token" (uuid, accessToken, refreshToken, userId, workgroupId; the token's domain
    // is the drive's "domainURL") and "preferences" (an empty dictionary when absent). Never fails:
    // missing texts are empty, missing user ids none.
    void updateWithDictionary(const nlohmann::json& reply);
    // Keeps the drive; replaces the token.
    void updateToken(std::shared_ptr<Token> token);
    // Sets both loggers' levels to the preferences' log level, logs "Log level changed", stores them.
    void updatePreferences(std::shared_ptr<DKUserPreferences> preferences);
    void updateCloudConfiguration(const nlohmann::json& configuration);

    // The preferences' proxy; none without preferences.
    std::optional<NetworkingProxy> proxy() const override;
    // The "Authorization" header value for the account's access token.
    std::string authenticationToken() const override;
    // False only when the cloud configuration's "disablePrivateDirectoryLocking" is true and the path
    // begins with the component "Private" (any case, slashes around it ignored).
    bool isLockingEnabledForPath(const std::string& path) const;

    std::optional<Account> account() const;
    void setAccount(std::optional<Account> account);
    std::shared_ptr<DKUserPreferences> preferences() const;
    void setPreferences(std::shared_ptr<DKUserPreferences> preferences);
    std::optional<nlohmann::json> cloudConfiguration() const;
    void setCloudConfiguration(std::optional<nlohmann::json> configuration);

private:
    void applyPreferencesWhileUpdating(std::shared_ptr<DKUserPreferences> preferences);

    // Held by every update, outside m_mutex.
    Mutex m_updateMutex;
    std::shared_ptr<const OVDataCipher> m_cipher GUARDED_BY(m_updateMutex);
    std::string m_cipherKey GUARDED_BY(m_updateMutex);
    mutable Mutex m_mutex;
    std::optional<Account> m_account GUARDED_BY(m_mutex);
    std::shared_ptr<DKUserPreferences> m_preferences GUARDED_BY(m_mutex);
    std::optional<nlohmann::json> m_cloudConfiguration GUARDED_BY(m_mutex);
};

