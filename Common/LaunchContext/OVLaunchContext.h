// The one place a process asks for start-up switches and tuning values that are not user preferences:
// test and silent-start switches, notification switches, polling periods, time-outs, display durations and
// a few diagnostic flags. Each setting has exactly one source (the environment, the process's user
// defaults with its launch-argument pairs, the global "externalPreferences.plist" of the working
// directory, or a drive's own "externalPreferences.plist" under "Private"/<drive key>) and a built-in
// default. A Release build ignores the diagnostic settings and fixes their values. The files are edited by
// hand, so nothing read from them can turn certificate checks off.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/Mutex.h"

class UserDefaults;

// One shared instance per process (currentContext). Thread-safe: all methods. m_mutex guards the two
// file caches and every read and write of the files; environment and user-defaults settings are read
// afresh on each call without it.
class OVLaunchContext {
public:
    static constexpr const char* kExternalPreferencesFileName = "externalPreferences.plist";
    static constexpr const char* kPrivateFolderName = "Private";

    // What a context reads; each source may be left empty (no environment, no user defaults...).
    struct Sources {
        // The build type: 0 Staging, 1 Release, 2 QA (anything else counts as Release).
        int buildType = 1;
        // The environment's text for a key (getenv when not given).
        std::function<std::optional<std::string>(const std::string&)> environment;
        // The process's standard user defaults (may be null).
        std::shared_ptr<UserDefaults> userDefaults;
        // Launch-argument pairs ("-key" then value) that override the user defaults for this process.
        std::vector<std::string> arguments;
        // The working directory (support folder) that holds the global file and "Private".
        std::filesystem::path workingDirectory;
    };

    // The shared instance, made on first request (once, also when threads ask together) from the main
    // bundle's build type, the environment, the process's user defaults and launch arguments
    // (/proc/self/cmdline) and the support folder.
    static std::shared_ptr<OVLaunchContext> currentContext();
    // A Release build removes "showVortiqSyncedIcons" from the global file here (rewriting it).
    explicit OVLaunchContext(Sources sources);

    // Generic access.
    std::optional<std::string> environmentValueForKey(const std::string& key) const;
    // The global file's value for the key, of any kind.
    std::optional<nlohmann::json> externalPreferenceValueForKey(const std::string& key);
    // The whole dictionary of the drive's file (empty when there is none or the key is not one plain
    // path component).
    nlohmann::json drivePreferencesForKey(const std::string& driveKey);

    // Typed settings; durations in seconds.
    bool testModeEnabled() const;             // environment "ui_tests" == "enabled"
    bool isSilent() const;                    // defaults "silent"
    bool areUINotificationsEnabled() const;   // Staging: defaults "notificationsEnabled"; Release NO; QA YES
    double cloudConfigurationPollingInterval();  // 900
    double remoteActionPollingInterval();        // 900
    double loadIntegrationsInterval();           // 900
    double vortiqDiscoveryInterval();            // 900
    long long connectionCheckFailures();         // 10
    double connectionCheckInterval();            // 30
    double connectionCheckTimeout();             // 30
    double alertsDisplayDuration();              // 2
    double tutorialNextPromptDuration();         // 86400
    double pausedScreenDisplayDuration();        // 30
    // "checkUpdateInterval" in hours: h × 3600 when 1 <= h <= 24, else 86400.
    double checkUpdateInterval();
    // Always YES: the switch lives in a file any local user can edit.
    bool isCertificateValidationRequired();
    bool isSameSubnetForHybridConnectionRequired();  // NO
    double networkInstabilityPeriod();               // 3600
    bool showVortiqSyncedIcons();                    // Staging and QA only; NO
    bool enableCURLlogs();                           // Staging and QA only, key "enableCURLLogs"; NO
    // Per drive "globalLockingOnSyncFolders": the text "0", the number 0 or NO turn it off; else YES.
    bool isGlobalLockingOnSyncFoldersWithDriveKey(const std::string& driveKey);
    // Per drive "externalProcessesRestrictedToOpen": its texts, or none.
    std::vector<std::string> getExternalProcessesRestrictedToOpenWithDriveKey(const std::string& driveKey);

    // Setters of the two diagnostic flags; they write the global file in every build type, except over a
    // global file that could not be read (the change then lives in memory only).
    void setShowVortiqSyncedIcons(bool value);
    void setEnableCURLlogs(bool value);

    int buildType() const { return m_sources.buildType; }
    // Every build type but Staging (0) and QA (2).
    bool isReleaseBuild() const { return m_sources.buildType != 0 && m_sources.buildType != 2; }
    std::filesystem::path globalPreferencesURL() const;
    std::optional<std::filesystem::path> drivePreferencesURL(const std::string& driveKey) const;

    // Value conversions of the files: a number to a real; to an integer only without a fraction; to a
    // flag only when it is 0 or 1 (booleans are 0 and 1); a text never converts.
    static std::optional<double> realValue(const nlohmann::json& value);
    static std::optional<long long> integerValue(const nlohmann::json& value);
    static std::optional<bool> flagValue(const nlohmann::json& value);
    // "-key value" pairs of an argument vector, later pairs winning.
    static std::map<std::string, std::string> argumentDomain(const std::vector<std::string>& arguments);

private:
    bool isRelease() const;
    bool isDiagnosticBuild() const { return !isRelease(); }
    std::optional<nlohmann::json> userDefaultsValue(const std::string& key) const;
    void ensureDefaultGlobalFileLocked() const REQUIRES(m_mutex);
    void loadGlobalPreferencesLocked() REQUIRES(m_mutex);
    nlohmann::json loadDrivePreferencesLocked(const std::string& driveKey) REQUIRES(m_mutex);
    std::optional<nlohmann::json> globalValue(const std::string& key);
    void writeGlobal(const std::string& key, const std::optional<nlohmann::json>& value);
    double globalReal(const std::string& key, double fallback);
    bool globalFlag(const std::string& key, bool fallback);

    // Set once in the constructor.
    const Sources m_sources;
    const std::map<std::string, std::string> m_arguments;
    Mutex m_mutex;
    std::optional<nlohmann::json> m_globalPreferences GUARDED_BY(m_mutex);
    // The global file exists but is not a dictionary: it is logged once and never written.
    bool m_globalFileUnreadable GUARDED_BY(m_mutex) = false;
    std::map<std::string, nlohmann::json> m_drivePreferences GUARDED_BY(m_mutex);
};
