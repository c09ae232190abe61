// Reading, changing and saving the user preferences, and the answers derived from them.
#include "Common/UserInfo/DKUserPreferences.h"

#include <cctype>
#include <charconv>

#include "Common/BuildInfo/BuildType.h"
#include "Common/Constants/OVBandwidthThrottlingValues.h"
#include "Common/Logger/DKLogger.h"

namespace {
using Keys = OVPreferencesKeys;

// The value a missing key takes in the dictionary representation.
nlohmann::json absentValue(const std::string& key)
{
    // Each fallback has the JSON type that its key normally holds, so readers of the
    // representation need no null check. Keys not named here fall back to an empty text.
    if (key == Keys::maxUploadKBps || key == Keys::maxDownloadKBps)
        return 0;
    if (key == Keys::collaborationSettings)
        return nlohmann::json::object();
    if (key == Keys::versionKey)
        return -1;
    if (key == Keys::doubleClickCollaborationEnabled)
        return true;
    return "";
}

std::string textOf(const nlohmann::json& preferences, const char* key)
{
    // A value of another type counts as missing: a number under the key gives an empty text.
    auto found = preferences.find(key);
    return found != preferences.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The integer of a port text: its leading digits, 0 when it does not begin with a number.
long long portNumber(const std::string& port)
{
    long long value = 0;
    // std::from_chars does not skip white space, so that is done here. " 8080abc" gives 8080;
    // "+80" gives 0, since from_chars takes no plus sign, and so does a number too large for long
    // long.
    const char* begin = port.data();
    while (begin < port.data() + port.size() && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    auto [end, error] = std::from_chars(begin, port.data() + port.size(), value);
    return error == std::errc() ? value : 0;
}
}  // namespace

DKUserPreferences::DKUserPreferences(std::shared_ptr<DKUserPreferencesStorage> storage,
                                     std::shared_ptr<const OVDataCipher> cipher, std::string cipherKey)
    : m_storage(std::move(storage))
    , m_cipher(std::move(cipher))
    , m_cipherKey(std::move(cipherKey))
{
}

void DKUserPreferences::flush(const std::vector<PendingLog>& logs)
{
    // Called once m_mutex is released: the locked methods only gather their lines, so the logger
    // never runs under the lock.
    for (const auto& line : logs)
        DKLOG(line.level, line.message, line.params);
}

void DKUserPreferences::ensureLoadedLocked(std::vector<PendingLog>& logs) const
{
    // Loading happens on first use and the result is kept, so later calls return here until read()
    // clears it.
    if (m_preferences)
        return;
    auto stored = m_storage ? m_storage->read()
                            : Expected<nlohmann::json>(makeUnexpected(Error::make("com.orvane-fs.user-preferences", -1,
                                                                                  "No preferences storage")));
    if (stored && stored->is_object()) {
        nlohmann::json loaded = std::move(*stored);
        auto password = loaded.find(Keys::proxyPassword);
        // The password is sealed in storage and held in clear text in memory. An empty one is
        // stored as it is, so there is nothing to open.
        if (m_cipher && password != loaded.end() && password->is_string() && !password->get<std::string>().empty()) {
            if (auto clear = m_cipher->decryptString(password->get<std::string>(), m_cipherKey)) {
                *password = std::move(*clear);
            } else {
                // A sealed value that does not open is never used as the password itself.
                *password = "";
                logs.push_back({DKLoggerLevelError, "Cannot decipher the proxy password, it is cleared", nlohmann::json::object()});
            }
        }
        m_preferences = std::move(loaded);
        return;
    }
    // Reached when reading failed, when there is no storage, or when the stored value is not an
    // object. The defaults go into memory only; storage is left alone until the next write.
    std::string message = stored ? std::string("Stored preferences are not a dictionary") : stored.error().message;
    logs.push_back({DKLoggerLevelError, "Cannot read preferences, restoring default", {{"error", message}}});
    m_preferences = defaultPreferences();
}

void DKUserPreferences::read()
{
    std::vector<PendingLog> logs;
    {
        MutexLock lock(m_mutex);
        // Without the reset, ensureLoadedLocked would return at once with the old values. Changes
        // that could not be saved are lost here.
        m_preferences.reset();
        ensureLoadedLocked(logs);
    }
    flush(logs);
}

void DKUserPreferences::writeLocked(nlohmann::json preferences, std::vector<PendingLog>& logs)
{
    // m_preferences is always an object once set, which the key lookups elsewhere count on.
    if (!preferences.is_object())
        preferences = nlohmann::json::object();
    // Memory takes its copy before the password is sealed below; in the other order
    // proxySettings() would hand out the sealed text. The copy also stays in force when saving
    // fails.
    m_preferences = preferences;
    auto password = preferences.find(Keys::proxyPassword);
    if (password != preferences.end() && password->is_string() && !password->get<std::string>().empty()) {
        // Without a cipher, or when sealing fails, an empty password goes to storage in place of
        // the clear text, while memory still holds the real one.
        std::optional<std::string> sealed = m_cipher ? m_cipher->encryptString(password->get<std::string>(), m_cipherKey)
                                                     : std::nullopt;
        *password = sealed.value_or(std::string());
    }
    auto saved = m_storage ? m_storage->write(preferences)
                           : Status(makeUnexpected(Error::make("com.orvane-fs.user-preferences", -1, "No preferences storage")));
    if (saved) {
        // The log shows the values in memory, so the clear-text password has to be removed first.
        nlohmann::json params = representationOf(*m_preferences);
        params.erase(Keys::proxyPassword);
        logs.push_back({DKLoggerLevelInfo, "[PREFS] configuration saved", std::move(params)});
    } else {
        logs.push_back({DKLoggerLevelError, "[PREFS] failed to save configuration", {{"error", saved.error().message}}});
    }
}

void DKUserPreferences::write(const nlohmann::json& preferences)
{
    std::vector<PendingLog> logs;
    {
        MutexLock lock(m_mutex);
        writeLocked(preferences, logs);
    }
    flush(logs);
}

void DKUserPreferences::update(const std::function<void(nlohmann::json&)>& change)
{
    std::vector<PendingLog> logs;
    {
        MutexLock lock(m_mutex);
        ensureLoadedLocked(logs);
        // The change works on a copy, so an exception thrown by it leaves m_preferences as it was.
        // It runs while m_mutex is held, which makes reading, changing and saving one step for
        // other threads; it should touch only the dictionary it is given.
        nlohmann::json copy = *m_preferences;
        change(copy);
        writeLocked(std::move(copy), logs);
    }
    flush(logs);
}

nlohmann::json DKUserPreferences::defaultPreferences()
{
    // Debug logging starts switched on in staging and qa builds and off in the others.
    int type = mainBundleBuildType();
    bool developerBuild = type == static_cast<int>(BuildType::staging) || type == static_cast<int>(BuildType::qa);
    return {
        {Keys::proxyEnabled, 0},
        {Keys::authenticationRequired, 0},
        {Keys::proxyType, "HTTP"},
        {Keys::proxyIP, ""},
        {Keys::proxyPort, ""},
        {Keys::proxyUsername, ""},
        {Keys::proxyPassword, ""},
        {Keys::maxUploadKBps, 0},
        {Keys::maxDownloadKBps, 0},
        {Keys::debugLogging, developerBuild},
        {Keys::autoLaunch, true},
        {Keys::collaborationSettings, nlohmann::json::object()},
        {Keys::doubleClickCollaborationEnabled, true},
    };
}

nlohmann::json DKUserPreferences::preferences() const
{
    std::vector<PendingLog> logs;
    nlohmann::json current;
    {
        // The copy is made under the lock, so callers can search it without holding anything. It
        // contains the proxy password in clear text.
        MutexLock lock(m_mutex);
        ensureLoadedLocked(logs);
        current = *m_preferences;
    }
    flush(logs);
    return current;
}

void DKUserPreferences::updateProxySettings(const OVProxySettings& settings)
{
    update([&](nlohmann::json& preferences) {
        preferences[Keys::proxyEnabled] = settings.proxyEnabled();
        preferences[Keys::authenticationRequired] = settings.requiresAuthentication();
        preferences[Keys::proxyType] = "HTTPS";
        preferences[Keys::proxyIP] = settings.address();
        // The port is stored as a number: "8080" becomes 8080 and "abc" becomes 0, which
        // proxySettings() turns back into an empty port.
        preferences[Keys::proxyPort] = portNumber(settings.port());
        preferences[Keys::proxyUsername] = settings.username();
        preferences[Keys::proxyPassword] = settings.password();
    });
}

void DKUserPreferences::updateBandwidthThrottling(const OVBandwidthThrottling& throttling)
{
    update([&](nlohmann::json& preferences) {
        // The default value means no change here: the limit already stored stays, and upload and
        // download are judged separately.
        if (throttling.maxUploadKBps() != OVBandwidthThrottlingValues::defaultValue)
            preferences[Keys::maxUploadKBps] = throttling.maxUploadKBps();
        if (throttling.maxDownloadKBps() != OVBandwidthThrottlingValues::defaultValue)
            preferences[Keys::maxDownloadKBps] = throttling.maxDownloadKBps();
    });
}

void DKUserPreferences::updateCollaborationSettings(const nlohmann::json& encodedSettings, const Drive& drive)
{
    // Anything but an object is ignored before update() is called, so nothing is saved.
    if (!encodedSettings.is_object())
        return;
    update([&](nlohmann::json& preferences) {
        // One dictionary holds the settings of all drives, keyed by userAtDomain(). It is read,
        // given the new entry and put back, so other drives keep theirs; a stored value that is
        // not an object is replaced by a fresh dictionary.
        nlohmann::json all = preferences.value(Keys::collaborationSettings, nlohmann::json::object());
        if (!all.is_object())
            all = nlohmann::json::object();
        all[drive.userAtDomain()] = encodedSettings;
        preferences[Keys::collaborationSettings] = std::move(all);
    });
}

void DKUserPreferences::removePreferencesForDrive(const Drive& drive)
{
    update([&](nlohmann::json& preferences) {
        // The key has to match the one used by updateCollaborationSettings. A drive without an
        // entry is no error, though the preferences are saved all the same.
        auto all = preferences.find(Keys::collaborationSettings);
        if (all != preferences.end() && all->is_object())
            all->erase(drive.userAtDomain());
    });
}

void DKUserPreferences::updateDoubleClickCollaboration(bool enabled)
{
    update([&](nlohmann::json& preferences) { preferences[Keys::doubleClickCollaborationEnabled] = enabled; });
}

void DKUserPreferences::updateDebugLogs(bool enabled)
{
    update([&](nlohmann::json& preferences) { preferences[Keys::debugLogging] = enabled; });
}

void DKUserPreferences::updateAutoLaunch(bool enabled)
{
    update([&](nlohmann::json& preferences) { preferences[Keys::autoLaunch] = enabled; });
}

OVProxySettings DKUserPreferences::proxySettings() const
{
    auto current = preferences();
    // contains() is asked first because operator[] on a non-const object would insert a null for a
    // missing key.
    auto value = [&](const char* key) { return current.contains(key) ? current[key] : nlohmann::json(); };
    // The port may be stored as a number or as a text, and integerValue reads both. Values below
    // 1, such as the 0 left by an unreadable port, become an empty text, which proxy() takes as no
    // port.
    long long port = integerValue(value(Keys::proxyPort));
    return OVProxySettings(boolValue(value(Keys::proxyEnabled)), textOf(current, Keys::proxyIP),
                           port >= 1 ? std::to_string(port) : std::string(), boolValue(value(Keys::authenticationRequired)),
                           textOf(current, Keys::proxyUsername), textOf(current, Keys::proxyPassword));
}

OVBandwidthThrottling DKUserPreferences::bandwidthThrottling() const
{
    auto current = preferences();
    // A missing limit counts as 0, and a limit stored as text is converted.
    auto limit = [&](const char* key) { return current.contains(key) ? integerValue(current[key]) : 0LL; };
    return OVBandwidthThrottling(limit(Keys::maxUploadKBps), limit(Keys::maxDownloadKBps));
}

nlohmann::json DKUserPreferences::collaborationSettingsForDrive(const Drive& drive) const
{
    auto current = preferences();
    auto all = current.find(Keys::collaborationSettings);
    // A missing dictionary, a missing entry and an entry of the wrong type all give an empty
    // object, so callers can search the result directly.
    if (all == current.end() || !all->is_object())
        return nlohmann::json::object();
    auto entry = all->find(drive.userAtDomain());
    return entry != all->end() && entry->is_object() ? *entry : nlohmann::json::object();
}

bool DKUserPreferences::isDoubleClickCollaborationEnabled() const
{
    auto current = preferences();
    auto found = current.find(Keys::doubleClickCollaborationEnabled);
    // A missing key counts as enabled, as in defaultPreferences().
    return found == current.end() || boolValue(*found);
}

bool DKUserPreferences::isDebugLoggingEnabled() const
{
    auto current = preferences();
    auto found = current.find(Keys::debugLogging);
    // Unlike the double-click and auto-launch settings, a missing key means off, which keeps
    // logLevel() at info.
    return found != current.end() && boolValue(*found);
}

bool DKUserPreferences::isAutoLaunchEnabled() const
{
    auto current = preferences();
    auto found = current.find(Keys::autoLaunch);
    // A missing key counts as enabled, so preferences stored without it still launch
    // automatically.
    return found == current.end() || boolValue(*found);
}

int DKUserPreferences::logLevel() const
{
    return isDebugLoggingEnabled() ? DKLoggerLevelDebug : DKLoggerLevelInfo;
}

std::optional<NetworkingProxy> DKUserPreferences::proxy() const
{
    OVProxySettings settings = proxySettings();
    // A proxy without an address or a usable port counts as no proxy, even when it is switched on.
    if (!settings.proxyEnabled() || settings.address().empty() || settings.port().empty())
        return std::nullopt;
    std::optional<std::string> username;
    std::optional<std::string> password;
    // Credentials are passed on only when authentication is required; a stored username alone is
    // not enough.
    if (settings.requiresAuthentication()) {
        username = settings.username();
        password = settings.password();
    }
    return NetworkingProxy(settings.address(), static_cast<int>(portNumber(settings.port())), NetworkingProxyType::https,
                           username, password);
}

nlohmann::json DKUserPreferences::representationOf(const nlohmann::json& preferences)
{
    nlohmann::json representation = nlohmann::json::object();
    // The result has exactly the keys in representationOrder: missing ones are filled in by
    // absentValue and stored keys outside the list are left out.
    for (const char* key : Keys::representationOrder) {
        auto found = preferences.find(key);
        representation[key] = found != preferences.end() ? *found : absentValue(key);
    }
    return representation;
}

nlohmann::json DKUserPreferences::dictionaryRepresentation() const
{
    return representationOf(preferences());
}

nlohmann::json DKUserPreferences::broadcastRepresentation() const
{
    nlohmann::json representation = dictionaryRepresentation();
    // The iterator is used without an end check, which relies on proxyPassword being in
    // representationOrder.
    auto password = representation.find(Keys::proxyPassword);
    if (password->is_string() && !password->get<std::string>().empty()) {
        // The representation carries the password as memory holds it, so it is sealed before it
        // leaves here. If that is not possible the receiver gets an empty text, never the clear
        // one.
        std::optional<std::string> sealed = m_cipher ? m_cipher->encryptString(password->get<std::string>(), m_cipherKey)
                                                     : std::nullopt;
        *password = sealed.value_or(std::string());
    } else {
        *password = "";
    }
    return representation;
}

void DKUserPreferences::migratorDidMigratePreferences(const OVPreferencesMigrator&, const nlohmann::json& migrated)
{
    auto versionText = [](const nlohmann::json& dictionary) {
        auto found = dictionary.find(Keys::versionKey);
        if (found == dictionary.end() || found->is_null())
            return std::string();
        // A version may be a text or a number; dump() turns 3 into "3", while a text is taken
        // directly because dump() would put quotes around it.
        return found->is_string() ? found->get<std::string>() : found->dump();
    };
    // The old version has to be read before write() replaces the preferences, or both versions in
    // the log would be the new one.
    std::string oldVersion = versionText(dictionaryRepresentation());
    std::string newVersion = migrated.is_object() ? versionText(migrated) : std::string();
    write(migrated);
    DKLogInfo("Successful migration of UserPreference", (nlohmann::json{{"oldVersion", oldVersion}, {"newVersion", newVersion}}));
}

// Accepts the forms a flag may be stored in: a boolean, a number other than zero, or a text. Null,
// arrays and objects are false.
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
    // White space, one sign and leading zeros are skipped, then the next character decides. "007"
    // stops at 7 and is true, "-0" runs out of characters and is false, and "no" is false.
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

// Never fails: null, arrays, objects and texts that do not begin with a number give 0.
long long DKUserPreferences::integerValue(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return value.get<long long>();
    // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (value.is_number_float())
        return static_cast<long long>(value.get<double>());
    if (!value.is_string())
        return 0;
    const std::string& text = value.get_ref<const std::string&>();
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    // The index moves past the sign in the same step that tests it, so the digits start right
    // after. " -42kB" gives -42.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long result = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Tested before multiplying, since signed overflow is undefined. The largest result let
        // through is 922337203685477579, and ten times that plus 9 still fits; with a larger one
        // and another digit to come, the answer is the limit of the type on the side of the sign.
        if (result > (9223372036854775807LL - 9) / 10)
            return negative ? -9223372036854775807LL - 1 : 9223372036854775807LL;
        result = result * 10 + (text[at] - '0');
    }
    return negative ? -result : result;
}
