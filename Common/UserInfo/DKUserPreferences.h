// The single store of the user's preferences: proxy settings, bandwidth limits, per-drive co-editing
// settings, double-click co-editing, debug logging and launch at login. The application builds one over
// the keyed-archive file; the file-system daemons and other processes build one over the dictionary they
// received from the application. Every change goes through write(), which saves the whole dictionary with
// the proxy password sealed by the cipher. The clear password exists only in memory: it never reaches a
// log line, and the representation other processes receive carries it sealed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Common/Models/NetworkingProxy.h"
#include "Common/UserInfo/DKUserPreferencesStorage.h"
#include "Common/UserInfo/OVBandwidthThrottling.h"
#include "Common/UserInfo/OVDataCipher.h"
#include "Common/UserInfo/OVPreferencesKeys.h"
#include "Common/UserInfo/OVPreferencesMigratorDelegate.h"
#include "Common/UserInfo/OVProxyProvider.h"
#include "Common/UserInfo/OVProxySettings.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_mutex guards the in-memory dictionary and every storage call, so a change
// is read, made and saved as one step and the file always matches the dictionary of the last write. The
// cipher is called under it (it calls nothing back); log lines are written after it is released.
class DKUserPreferences : public OVProxyProvider, public OVPreferencesMigratorDelegate {
public:
    // cipher may be null: the password is then neither sealed nor opened (tests, processes without
    // secrets). cipherKey is the configured cipher secret that selects the cipher's key.
    DKUserPreferences(std::shared_ptr<DKUserPreferencesStorage> storage, std::shared_ptr<const OVDataCipher> cipher,
                      std::string cipherKey = {});

    // Loads the dictionary from the storage; a non-empty "ppassword" is replaced by its opened text. A
    // password that cannot be opened is dropped (the empty text) and logged, never used as stored. When
    // the storage has nothing, the defaults are used (logged) and reach the storage with the next write.
    void read();
    // Replaces the dictionary and saves it with "ppassword" sealed (the empty text when sealing fails).
    // Logs "[PREFS] configuration saved" (without the password) or "[PREFS] failed to save configuration".
    void write(const nlohmann::json& preferences);
    // The 13 default values (no "version"); debug logging is on by default in Staging and QA builds.
    static nlohmann::json defaultPreferences();
    // The in-memory dictionary (password in clear); reads the storage first when nothing is loaded yet.
    nlohmann::json preferences() const;

    // Updates: each changes a copy of the dictionary and writes it, as one step.
    // The seven proxy keys; "pproxytype" is always "HTTPS", "serverport" the port text's integer (0 when
    // it is not a number).
    void updateProxySettings(const OVProxySettings& settings);
    // Each limit that is not -1 is stored; the dictionary is written in any case.
    void updateBandwidthThrottling(const OVBandwidthThrottling& throttling);
    // Stores the drive's encoded co-editing settings (a dictionary) under its user-at-domain key in
    // "collaborationSettings". Anything but a dictionary changes and writes nothing.
    void updateCollaborationSettings(const nlohmann::json& encodedSettings, const Drive& drive);
    void updateDoubleClickCollaboration(bool enabled);
    // Removes the drive's entry of "collaborationSettings" and writes (also when there was none).
    void removePreferencesForDrive(const Drive& drive);
    void updateDebugLogs(bool enabled);
    void updateAutoLaunch(bool enabled);

    // Readers.
    OVProxySettings proxySettings() const;
    OVBandwidthThrottling bandwidthThrottling() const;
    // The drive's encoded co-editing settings, or an empty dictionary (the co-editing code then uses its
    // default settings).
    nlohmann::json collaborationSettingsForDrive(const Drive& drive) const;
    bool isDoubleClickCollaborationEnabled() const;  // absent reads as true
    bool isDebugLoggingEnabled() const;              // absent reads as false
    bool isAutoLaunchEnabled() const;                // absent reads as true
    // 500 (debug) when debug logging is on, else 400 (info).
    int logLevel() const;
    // OVProxyProvider: the proxy when it is enabled and has an address and a port of at least 1; type
    // HTTPS; the user name and password only when the proxy requires authentication.
    std::optional<NetworkingProxy> proxy() const override;

    // The fourteen keys, a missing one replaced by its "absent" value; the password in clear. For this
    // process only (the migration's input, the sync engine's settings).
    nlohmann::json dictionaryRepresentation() const;
    // The same, with "ppassword" sealed by the cipher (the empty text without a cipher or when sealing
    // fails): what other processes receive ("drives_details", "preferences_changed"). A receiver with the
    // same cipher and key text opens it through the keychain layer when it builds its preferences.
    nlohmann::json broadcastRepresentation() const;

    // OVPreferencesMigratorDelegate: writes the migrated dictionary and logs "Successful migration of
    // UserPreference" with "oldVersion" and "newVersion".
    void migratorDidMigratePreferences(const OVPreferencesMigrator& migrator, const nlohmann::json& migrated) override;

    // How a stored value reads as a boolean or an integer: booleans and numbers as such; texts as a
    // leading integer ("8080", " 12abc" -> 12) and for booleans by their first character (Y, y, T, t or
    // a digit 1-9 after optional zeros and sign); anything else false or 0.
    static bool boolValue(const nlohmann::json& value);
    static long long integerValue(const nlohmann::json& value);

private:
    // Lines to log once m_mutex is released.
    struct PendingLog {
        int level;
        std::string message;
        nlohmann::json params;
    };
    void ensureLoadedLocked(std::vector<PendingLog>& logs) const REQUIRES(m_mutex);
    void writeLocked(nlohmann::json preferences, std::vector<PendingLog>& logs) REQUIRES(m_mutex);
    // Loads if needed, lets `change` edit a copy, writes it; all under m_mutex.
    void update(const std::function<void(nlohmann::json&)>& change);
    static nlohmann::json representationOf(const nlohmann::json& preferences);
    static void flush(const std::vector<PendingLog>& logs);

    // Set once in the constructor.
    const std::shared_ptr<DKUserPreferencesStorage> m_storage;
    const std::shared_ptr<const OVDataCipher> m_cipher;
    const std::string m_cipherKey;
    // Mutable: the first read loads.
    mutable Mutex m_mutex;
    mutable std::optional<nlohmann::json> m_preferences GUARDED_BY(m_mutex);
};
