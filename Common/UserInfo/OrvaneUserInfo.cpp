// The current user of the process; see the header.
#include "Common/UserInfo/OrvaneUserInfo.h"

#include <vector>

#include "Common/Constants/OVCloudConfigurationKeys.h"
#include "Common/FileManager/PathPredicates.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Common/Models/ModelJson.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Common/UserInfo/HttpHeader.h"

// Holds the process-wide account, preferences and cloud configuration, and answers proxy, token
// and locking queries from them. m_updateMutex runs the update methods one after another and
// guards the cipher; m_mutex is held just long enough to copy or replace a field. Where both are
// needed, m_updateMutex comes first, since the reverse order could deadlock. Queries copy what
// they need through the getters and go on without the lock, so a replacement meanwhile does not
// disturb them.
std::shared_ptr<OrvaneUserInfo> OrvaneUserInfo::getCurrentUser()
{
    static const std::shared_ptr<OrvaneUserInfo> shared = std::make_shared<OrvaneUserInfo>();
    return shared;
}

// Affects preferences built by later updateWithDictionary calls; an object already in place keeps
// the cipher it was built with.
void OrvaneUserInfo::setDataCipher(std::shared_ptr<const OVDataCipher> cipher, std::string cipherKey)
{
    MutexLock lock(m_updateMutex);
    m_cipher = std::move(cipher);
    m_cipherKey = std::move(cipherKey);
}

void OrvaneUserInfo::updateWithDictionary(const nlohmann::json& reply)
{
    static const nlohmann::json kEmpty = nlohmann::json::object();
    const nlohmann::json& driveObject = reply.is_object() && reply.contains("drive") ? reply["drive"] : kEmpty;
    const nlohmann::json& tokenObject = reply.is_object() && reply.contains("token") ? reply["token"] : kEmpty;
    // A missing or non-dictionary value does not keep the earlier preferences: they are replaced
    // by ones built over an empty dictionary.
    nlohmann::json preferencesObject = nlohmann::json::object();
    if (reply.is_object() && reply.contains("preferences") && reply["preferences"].is_object())
        preferencesObject = reply["preferences"];

    auto drive = Drive::make(ModelJson::text(driveObject, "driveName"), ModelJson::text(driveObject, "driveId"),
                             ModelJson::text(driveObject, "mountPoint"), ModelJson::text(driveObject, "offlinePath"),
                             ModelJson::text(driveObject, "username"), ModelJson::text(driveObject, "domainURL"),
                             ModelJson::text(driveObject, "actualDomainURL"), ModelJson::text(driveObject, "deviceId"),
                             ModelJson::text(driveObject, "cloudStartPath"),
                             ModelJson::unsignedNumber(driveObject, "userId"));
    auto token = std::make_shared<Token>();
    token->UUID = ModelJson::text(tokenObject, "uuid");
    token->accessToken = ModelJson::text(tokenObject, "accessToken");
    // Taken from the drive, not from the token object, and read before the drive is moved into the
    // account below.
    token->domain = drive->domainURLString;
    token->refreshToken = ModelJson::text(tokenObject, "refreshToken");
    token->userId = ModelJson::unsignedNumber(tokenObject, "userId");
    token->workgroupID = ModelJson::text(tokenObject, "workgroupId");

    // Taken before the preferences are built because it guards m_cipher and m_cipherKey, and held
    // to the end so that no other update method runs between storing the account and the
    // preferences.
    MutexLock updating(m_updateMutex);
    auto preferences = std::make_shared<DKUserPreferences>(
        std::make_shared<DKUserPreferencesInMemoryStorage>(std::move(preferencesObject)), m_cipher, m_cipherKey);
    {
        MutexLock lock(m_mutex);
        m_account = Account{std::move(drive), std::move(token)};
    }
    applyPreferencesWhileUpdating(std::move(preferences));
}

// The old drive is read and stored again under one hold of m_mutex, so a concurrent setAccount
// cannot fall in between. Without an account the drive is null.
void OrvaneUserInfo::updateToken(std::shared_ptr<Token> token)
{
    MutexLock updating(m_updateMutex);
    MutexLock lock(m_mutex);
    m_account = Account{m_account ? m_account->drive : nullptr, std::move(token)};
}

void OrvaneUserInfo::updatePreferences(std::shared_ptr<DKUserPreferences> preferences)
{
    MutexLock updating(m_updateMutex);
    applyPreferencesWhileUpdating(std::move(preferences));
}

// Callers hold m_updateMutex, which keeps competing updates from mixing one object's log level
// with another's preferences. Null preferences are stored too, but leave the level unchanged.
void OrvaneUserInfo::applyPreferencesWhileUpdating(std::shared_ptr<DKUserPreferences> preferences)
{
    if (preferences) {
        int level = preferences->logLevel();
        DKLogger::setGlobalLogLevel(level);
        Logging::updateLevel(level);
        DKLogDebug("Log level changed", (nlohmann::json{{"level", DKLoggerLevelName(level)}}));
    }
    MutexLock lock(m_mutex);
    m_preferences = std::move(preferences);
}

void OrvaneUserInfo::updateCloudConfiguration(const nlohmann::json& configuration)
{
    MutexLock updating(m_updateMutex);
    MutexLock lock(m_mutex);
    m_cloudConfiguration = configuration;
}

std::optional<NetworkingProxy> OrvaneUserInfo::proxy() const
{
    auto current = preferences();
    return current ? current->proxy() : std::nullopt;
}

std::string OrvaneUserInfo::authenticationToken() const
{
    auto current = account();
    std::optional<std::string> accessToken;
    // Without an account or a token the header is still built, as "OAUTH
    // oauth_token=,oauth_version=2.0".
    if (current && current->token)
        accessToken = current->token->accessToken;
    return HttpHeader::authHeaderWithToken(accessToken);
}

// Locking is off only when the configuration entry reads as true and the path matches the Private
// prefix. A missing configuration, or one that is not a dictionary, leaves it on for every path.
bool OrvaneUserInfo::isLockingEnabledForPath(const std::string& path) const
{
    auto configuration = cloudConfiguration();
    bool privateLockingDisabled = false;
    if (configuration && configuration->is_object()) {
        auto found = configuration->find(OVCloudConfigurationKeys::disablePrivateDirectoryLocking);
        privateLockingDisabled = found != configuration->end() && DKUserPreferences::boolValue(*found);
    }
    if (!privateLockingDisabled)
        return true;
    return !hasPrefixPath(path, std::string("Private"));
}

std::optional<Account> OrvaneUserInfo::account() const
{
    MutexLock lock(m_mutex);
    return m_account;
}

void OrvaneUserInfo::setAccount(std::optional<Account> account)
{
    MutexLock lock(m_mutex);
    m_account = std::move(account);
}

std::shared_ptr<DKUserPreferences> OrvaneUserInfo::preferences() const
{
    MutexLock lock(m_mutex);
    return m_preferences;
}

// Unlike updatePreferences, this leaves the log level alone and does not wait for a running
// update.
void OrvaneUserInfo::setPreferences(std::shared_ptr<DKUserPreferences> preferences)
{
    MutexLock lock(m_mutex);
    m_preferences = std::move(preferences);
}

std::optional<nlohmann::json> OrvaneUserInfo::cloudConfiguration() const
{
    MutexLock lock(m_mutex);
    return m_cloudConfiguration;
}

void OrvaneUserInfo::setCloudConfiguration(std::optional<nlohmann::json> configuration)
{
    MutexLock lock(m_mutex);
    m_cloudConfiguration = std::move(configuration);
}
