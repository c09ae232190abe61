// Reading the launch context's sources and keeping the external preferences files.
#include "Common/LaunchContext/OVLaunchContext.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Common/BuildInfo/BuildType.h"
#include "Common/Constants/OVApplicationLaunchKeys.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace {
constexpr double kDefaultAlertsDisplayDuration = 2.0;
constexpr double kSecondsPerHour = 3600;
constexpr double kDefaultCheckUpdateInterval = 86400;  // one day

// The file as a dictionary with text keys; anything else (missing, unreadable, not a property list, a
// root that is not a dictionary) is an empty dictionary. `unreadable` tells a file that exists but gave
// no dictionary.
nlohmann::json readDictionary(const std::filesystem::path& path, bool* unreadable = nullptr)
{
    if (!ApplicationSupportPaths::itemExists(path))
        return nlohmann::json::object();
    auto read = PropertyList::readFile(path);
    if (read && read->is_object())
        return std::move(*read);
    // Reached only when something exists at the path but gave no dictionary, so a missing file is
    // not reported as unreadable.
    if (unreadable)
        *unreadable = true;
    return nlohmann::json::object();
}

// The kernel separates the arguments with NUL bytes, so reading up to '\0' keeps blanks inside an
// argument and keeps empty arguments. The program path comes first. If the file cannot be opened,
// the result is empty.
std::vector<std::string> processArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}
}  // namespace

std::shared_ptr<OVLaunchContext> OVLaunchContext::currentContext()
{
    // The lambda runs once, guarded by the initialisation of the static. Sources.environment stays
    // unset, which makes environmentValueForKey fall back to getenv.
    static const std::shared_ptr<OVLaunchContext> context = [] {
        Sources sources;
        sources.buildType = mainBundleBuildType();
        sources.arguments = processArguments();
        std::string program = sources.arguments.empty() ? std::string("OrvaneConnect")
                                                        : std::filesystem::path(sources.arguments.front()).filename().string();
        // The defaults domain is named after the executable's file name. If it cannot be created
        // the pointer stays null, and userDefaultsValue then knows only the launch arguments.
        if (auto defaults = UserDefaults::create("com.orvane." + program))
            sources.userDefaults = *defaults;
        // An empty path stands for "no support folder"; the global preferences then live in memory
        // only.
        sources.workingDirectory = ApplicationSupportPaths::supportFolder().value_or(std::filesystem::path());
        return std::make_shared<OVLaunchContext>(std::move(sources));
    }();
    return context;
}

// m_arguments is built from m_sources, not from the parameter, which has been moved from by then.
// This depends on m_sources being declared before m_arguments in the class.
OVLaunchContext::OVLaunchContext(Sources sources)
    : m_sources(std::move(sources)), m_arguments(argumentDomain(m_sources.arguments))
{
    if (isRelease())
        writeGlobal("showVortiqSyncedIcons", std::nullopt);
}

// Traced on {"-silent", "1", "--x", "-level", "-5"}: "-silent" takes "1" and both are passed over,
// "--x" is skipped alone because of its double dash, and "-level" takes "-5" although that begins
// with a dash. A lone "-" is not a key, and neither is a last argument with no value after it.
std::map<std::string, std::string> OVLaunchContext::argumentDomain(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> domain;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-') {
            domain[argument.substr(1)] = arguments[i + 1];
            ++i;
        }
    }
    return domain;
}

bool OVLaunchContext::isRelease() const
{
    // Release is defined by exclusion, so an unknown build type gets the restricted behaviour
    // rather than the diagnostic one.
    return m_sources.buildType != static_cast<int>(BuildType::staging) && m_sources.buildType != static_cast<int>(BuildType::qa);
}

std::optional<std::string> OVLaunchContext::environmentValueForKey(const std::string& key) const
{
    // A supplied function replaces getenv completely; when it answers none, the real environment
    // is not consulted.
    if (m_sources.environment)
        return m_sources.environment(key);
    const char* value = std::getenv(key.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Launch arguments win over stored defaults and always arrive as texts, whereas stored values keep
// their own type. Callers such as isSilent therefore have to handle both. A stored null counts as
// absent.
std::optional<nlohmann::json> OVLaunchContext::userDefaultsValue(const std::string& key) const
{
    if (auto argument = m_arguments.find(key); argument != m_arguments.end())
        return nlohmann::json(argument->second);
    if (!m_sources.userDefaults)
        return std::nullopt;
    auto value = m_sources.userDefaults->objectForKey(key);
    return value.is_null() ? std::nullopt : std::optional(value);
}

std::filesystem::path OVLaunchContext::globalPreferencesURL() const
{
    return m_sources.workingDirectory / kExternalPreferencesFileName;
}

std::optional<std::filesystem::path> OVLaunchContext::drivePreferencesURL(const std::string& driveKey) const
{
    // The key becomes a folder name, so it is checked before it is joined to the path; a rejected
    // key yields no path and creates nothing.
    if (!ApplicationSupportPaths::isPlainComponent(driveKey))
        return std::nullopt;
    // Asking for the path also creates the drive's folder, though not the file. A failure to
    // create it is ignored, and reading then simply finds no file.
    std::filesystem::path folder = m_sources.workingDirectory / kPrivateFolderName / driveKey;
    (void)ApplicationSupportPaths::createDirectories(folder);
    return folder / kExternalPreferencesFileName;
}

void OVLaunchContext::ensureDefaultGlobalFileLocked() const
{
    if (m_sources.workingDirectory.empty())
        return;
    (void)ApplicationSupportPaths::createDirectories(m_sources.workingDirectory);
    auto path = globalPreferencesURL();
    // Only a missing file is written, so an existing one is never overwritten here, even if it
    // does not parse.
    if (!ApplicationSupportPaths::itemExists(path))
        (void)PropertyList::writeFile(path, {{"alertsDisplayDuration", kDefaultAlertsDisplayDuration}}, PropertyList::Format::xml);
}

// The file is parsed once per context; later edits by hand are not seen until the process starts
// again. The check for a missing file comes before the early return, so it runs on every access
// and a file deleted meanwhile is created again, while the cached values stay in force.
void OVLaunchContext::loadGlobalPreferencesLocked()
{
    ensureDefaultGlobalFileLocked();
    if (m_globalPreferences)
        return;
    bool unreadable = false;
    m_globalPreferences = m_sources.workingDirectory.empty() ? nlohmann::json::object()
                                                             : readDictionary(globalPreferencesURL(), &unreadable);
    if (unreadable) {
        // An administrator's file that does not parse is theirs to mend: it is never replaced.
        m_globalFileUnreadable = true;
        DKLogError("externalPreferences.plist: unreadable, its settings take their defaults and the file is left as it is",
                   nlohmann::json::object());
    }
}

// The result is cached even when it is empty, so a drive file that appears after the first request
// is not picked up by this context. Unlike the global file, an unreadable drive file is not
// logged.
nlohmann::json OVLaunchContext::loadDrivePreferencesLocked(const std::string& driveKey)
{
    if (auto found = m_drivePreferences.find(driveKey); found != m_drivePreferences.end())
        return found->second;
    auto path = drivePreferencesURL(driveKey);
    nlohmann::json preferences = path && !m_sources.workingDirectory.empty() ? readDictionary(*path) : nlohmann::json::object();
    m_drivePreferences.emplace(driveKey, preferences);
    return preferences;
}

std::optional<nlohmann::json> OVLaunchContext::globalValue(const std::string& key)
{
    MutexLock lock(m_mutex);
    loadGlobalPreferencesLocked();
    auto found = m_globalPreferences->find(key);
    // The value is copied out while the lock is held, so the caller can use it after another
    // thread has changed the cache.
    return found != m_globalPreferences->end() ? std::optional(*found) : std::nullopt;
}

std::optional<nlohmann::json> OVLaunchContext::externalPreferenceValueForKey(const std::string& key)
{
    return globalValue(key);
}

nlohmann::json OVLaunchContext::drivePreferencesForKey(const std::string& driveKey)
{
    MutexLock lock(m_mutex);
    return loadDrivePreferencesLocked(driveKey);
}

// Changes the cached dictionary first and then writes all of it, so the other keys survive. No
// value means the key is removed. A failed write is ignored and the change still holds in memory.
// It takes m_mutex itself, so callers must not already hold it.
void OVLaunchContext::writeGlobal(const std::string& key, const std::optional<nlohmann::json>& value)
{
    MutexLock lock(m_mutex);
    loadGlobalPreferencesLocked();
    if (value)
        (*m_globalPreferences)[key] = *value;
    else
        m_globalPreferences->erase(key);
    if (!m_sources.workingDirectory.empty() && !m_globalFileUnreadable)
        (void)PropertyList::writeFile(globalPreferencesURL(), *m_globalPreferences, PropertyList::Format::xml);
}

std::optional<double> OVLaunchContext::realValue(const nlohmann::json& value)
{
    // The JSON library does not count booleans as numbers, so they need a branch of their own.
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    return std::nullopt;
}

std::optional<long long> OVLaunchContext::integerValue(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        double real = value.get<double>();
        // 10.0 gives 10, while 10.5, infinities and NaN give none. The bound lies just below the
        // largest long long (about 9.22e18), because casting a larger real would be undefined
        // behaviour.
        if (std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < 9.2e18)
            return static_cast<long long>(real);
    }
    return std::nullopt;
}

// Going through realValue lets true, 1 and 1.0 all mean on. A 2 gives none rather than on, so the
// caller's default applies.
std::optional<bool> OVLaunchContext::flagValue(const nlohmann::json& value)
{
    auto real = realValue(value);
    if (real && (*real == 0.0 || *real == 1.0))
        return *real == 1.0;
    return std::nullopt;
}

// The fallback covers both a missing key and a value of the wrong kind: the text "900" is not
// converted.
double OVLaunchContext::globalReal(const std::string& key, double fallback)
{
    auto value = globalValue(key);
    auto real = value ? realValue(*value) : std::nullopt;
    return real.value_or(fallback);
}

bool OVLaunchContext::globalFlag(const std::string& key, bool fallback)
{
    auto value = globalValue(key);
    auto flag = value ? flagValue(*value) : std::nullopt;
    return flag.value_or(fallback);
}

// An unset variable is an empty optional, which never equals the text, so test mode is then off.
bool OVLaunchContext::testModeEnabled() const { return environmentValueForKey("ui_tests") == "enabled"; }

bool OVLaunchContext::isSilent() const
{
    auto value = userDefaultsValue(OVApplicationLaunchKeys::silent);
    if (!value)
        return false;
    // Launch arguments are texts: "-silent 1" arrives here as "1". The comparison is exact, so
    // "yes" or "TRUE" counts as off. Values from the stored defaults may be booleans or numbers
    // and are handled below.
    if (value->is_string())
        return *value == "1" || *value == "YES" || *value == "true";
    return flagValue(*value).value_or(false);
}

bool OVLaunchContext::areUINotificationsEnabled() const
{
    if (m_sources.buildType == static_cast<int>(BuildType::qa))
        return true;
    if (isRelease())
        return false;
    // Only a Staging build gets this far. The key is the one DKDriveLaunchArguments writes, so a
    // daemon started with its pairs finds the flag among its launch arguments.
    auto value = userDefaultsValue(OVApplicationLaunchKeys::uiNotificationsEnabled);
    if (!value)
        return false;
    if (value->is_string())
        return *value == "1" || *value == "YES" || *value == "true";
    return flagValue(*value).value_or(false);
}

double OVLaunchContext::cloudConfigurationPollingInterval() { return globalReal("CloudConfigurationPollingInterval", 900); }
double OVLaunchContext::remoteActionPollingInterval() { return globalReal("RemoteActionPollingInterval", 900); }
double OVLaunchContext::loadIntegrationsInterval() { return globalReal("loadIntegrationsInterval", 900); }
double OVLaunchContext::vortiqDiscoveryInterval() { return globalReal("vortiqDiscoveryInterval", 900); }

// A count must be whole: 5 and 5.0 give 5, while 5.5 falls back to 10 instead of being rounded.
long long OVLaunchContext::connectionCheckFailures()
{
    auto value = globalValue("connectionCheckFailures");
    auto integer = value ? integerValue(*value) : std::nullopt;
    return integer.value_or(10);
}

double OVLaunchContext::connectionCheckInterval() { return globalReal("connectionCheckInterval", 30); }
double OVLaunchContext::connectionCheckTimeout() { return globalReal("connectionCheckTimeout", 30); }
double OVLaunchContext::alertsDisplayDuration() { return globalReal("alertsDisplayDuration", kDefaultAlertsDisplayDuration); }
double OVLaunchContext::tutorialNextPromptDuration() { return globalReal("tutorialNextPromptDuration", 86400); }
double OVLaunchContext::pausedScreenDisplayDuration() { return globalReal("pausedScreenDisplayDuration", 30); }
double OVLaunchContext::networkInstabilityPeriod() { return globalReal("networkInstabilityPeriod", 3600); }

double OVLaunchContext::checkUpdateInterval()
{
    auto value = globalValue("checkUpdateInterval");
    auto hours = value ? realValue(*value) : std::nullopt;
    // 6 hours gives 21600 seconds; 0.5 and 48 lie outside the range and give one day instead of
    // being moved to the nearest limit.
    if (hours && *hours >= 1 && *hours <= 24)
        return *hours * kSecondsPerHour;
    return kDefaultCheckUpdateInterval;
}

bool OVLaunchContext::isCertificateValidationRequired()
{
    // "certificateValidationRequired" is deliberately not read: the file is writable by the user (and by
    // anything running as the user), so honouring NO would let it switch off the checks of every request.
    return true;
}

bool OVLaunchContext::isSameSubnetForHybridConnectionRequired() { return globalFlag("sameSubnetForHybridConnectionRequired", false); }

bool OVLaunchContext::showVortiqSyncedIcons()
{
    // The build type is tested first, so a Release build answers false without reading the file.
    return isDiagnosticBuild() && globalFlag("showVortiqSyncedIcons", false);
}

bool OVLaunchContext::enableCURLlogs()
{
    return isDiagnosticBuild() && globalFlag("enableCURLLogs", false);
}

void OVLaunchContext::setShowVortiqSyncedIcons(bool value) { writeGlobal("showVortiqSyncedIcons", nlohmann::json(value)); }
void OVLaunchContext::setEnableCURLlogs(bool value) { writeGlobal("enableCURLLogs", nlohmann::json(value)); }

// Locking stays on unless the file clearly turns it off, so a missing file, a rejected drive key
// or an odd value all give true.
bool OVLaunchContext::isGlobalLockingOnSyncFoldersWithDriveKey(const std::string& driveKey)
{
    auto preferences = drivePreferencesForKey(driveKey);
    auto found = preferences.find("globalLockingOnSyncFolders");
    if (found == preferences.end())
        return true;
    // Among texts only "0" turns locking off; "NO" or "false" leaves it on.
    if (found->is_string())
        return *found != "0";
    if (auto integer = integerValue(*found); integer && *integer == 0)
        return false;
    // 0, 0.0 and false have already returned, so the rest ends as true: 1 directly, and 2, 0.5 or
    // an array through the default.
    return flagValue(*found).value_or(true);
}

std::vector<std::string> OVLaunchContext::getExternalProcessesRestrictedToOpenWithDriveKey(const std::string& driveKey)
{
    auto preferences = drivePreferencesForKey(driveKey);
    auto found = preferences.find("externalProcessesRestrictedToOpen");
    std::vector<std::string> names;
    if (found == preferences.end() || !found->is_array())
        return names;
    for (const auto& element : *found) {
        // One element that is not a text discards the whole list: ["a", 3] gives an empty list,
        // not ["a"]. The result is then the same as when the setting is absent.
        if (!element.is_string())
            return {};
        names.push_back(element.get<std::string>());
    }
    return names;
}
