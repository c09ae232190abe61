// Reading the user preferences and the answers derived from them.
#include "Common/UserInfo/DKUserPreferences.h"

#include <cctype>

#include "Common/BuildInfo/BuildType.h"
#include "Common/Logger/DKLogger.h"

DKUserPreferences::DKUserPreferences(std::shared_ptr<DKUserPreferencesStorage> storage,
                                     std::shared_ptr<const OVDataCipher> cipher, std::string cipherKey)
    : m_storage(std::move(storage))
    , m_cipher(std::move(cipher))
    , m_cipherKey(std::move(cipherKey))
{
}

void DKUserPreferences::read()
{
    nlohmann::json loaded = nlohmann::json::object();
    auto stored = m_storage ? m_storage->read()
                            : Expected<nlohmann::json>(makeUnexpected(Error::make("com.orvane-fs.user-preferences", -1,
                                                                                  "No preferences storage")));
    if (stored && stored->is_object()) {
        loaded = *stored;
        auto password = loaded.find(DKUserPreferencesKeys::proxyPassword);
        if (m_cipher && password != loaded.end() && password->is_string() && !password->get<std::string>().empty()) {
            if (auto clear = m_cipher->decryptString(password->get<std::string>(), m_cipherKey))
                *password = *clear;
        }
    } else {
        loaded = defaultPreferences();
        DKLogError("Cannot read preferences, restoring default",
                   (nlohmann::json{{"error", stored ? std::string() : stored.error().message}}));
    }
    std::lock_guard lock(m_mutex);
    m_preferences = std::move(loaded);
}

nlohmann::json DKUserPreferences::defaultPreferences()
{
    int type = mainBundleBuildType();
    bool developerBuild = type == static_cast<int>(BuildType::staging) || type == static_cast<int>(BuildType::qa);
    return {
        {"proxy", 0},
        {"pauthentication", 0},
        {"pproxytype", "HTTP"},
        {"serverip", ""},
        {"serverport", ""},
        {"pusername", ""},
        {"ppassword", ""},
        {"maxUploadKBps", 0},
        {"maxDownloadKBps", 0},
        {"debuglogging", developerBuild},
        {"autoLaunch", true},
        {"collaborationSettings", nlohmann::json::object()},
        {"doubleClickCollaborationEnabled", true},
    };
}

nlohmann::json DKUserPreferences::preferences()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_preferences)
            return *m_preferences;
    }
    read();
    std::lock_guard lock(m_mutex);
    return *m_preferences;
}

bool DKUserPreferences::isDebugLoggingEnabled()
{
    auto current = preferences();
    auto found = current.find(DKUserPreferencesKeys::debugLogging);
    return found != current.end() && boolValue(*found);
}

int DKUserPreferences::logLevel()
{
    return isDebugLoggingEnabled() ? DKLoggerLevelDebug : DKLoggerLevelInfo;
}

std::optional<NetworkingProxy> DKUserPreferences::proxy()
{
    auto current = preferences();
    auto value = [&](const char* key) { return current.contains(key) ? current[key] : nlohmann::json(); };
    auto text = [&](const char* key) {
        auto found = current.find(key);
        return found != current.end() && found->is_string() ? std::optional(found->get<std::string>()) : std::nullopt;
    };
    if (!boolValue(value(DKUserPreferencesKeys::proxyEnabled)))
        return std::nullopt;
    std::string address = text(DKUserPreferencesKeys::proxyIP).value_or(std::string());
    long long port = integerValue(value(DKUserPreferencesKeys::proxyPort));
    if (address.empty() || port < 1)
        return std::nullopt;
    std::optional<std::string> username;
    std::optional<std::string> password;
    if (boolValue(value(DKUserPreferencesKeys::authenticationRequired))) {
        username = text(DKUserPreferencesKeys::proxyUsername);
        password = text(DKUserPreferencesKeys::proxyPassword);
    }
    NetworkingProxy proxy(address, static_cast<int>(port), NetworkingProxyType::https, username, password);
    return proxy;
}

bool DKUserPreferences::boolValue(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<long long>() != 0;
    if (value.is_number_float())
        return value.get<double>() != 0.0;
    if (!value.is_string())
        return false;
    const std::string& text = value.get_ref<const std::string&>();
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    while (at < text.size() && text[at] == '0')
        ++at;
    if (at >= text.size())
        return false;
    char first = text[at];
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
}

long long DKUserPreferences::integerValue(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float())
        return static_cast<long long>(value.get<double>());
    if (!value.is_string())
        return 0;
    const std::string& text = value.get_ref<const std::string&>();
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long result = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        if (result > (9223372036854775807LL - 9) / 10)
            return negative ? -9223372036854775807LL - 1 : 9223372036854775807LL;
        result = result * 10 + (text[at] - '0');
    }
    return negative ? -result : result;
}
