// The door through which the user interface and the command-line service change preferences: it writes
// the change into the user preferences and tells the rest of the system (this process's log level, the
// other processes over IPC, the sync engine through the offline service, the views through the refresh
// observers). What it publishes carries the proxy password sealed, never in clear.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "Common/UserInfo/DKUserPreferences.h"
#include "Components/UserPreferences/OVGeneralNotificationPublisher.h"
#include "Components/UserPreferences/OVUILogLevelUpdater.h"
#include "Components/UserPreferences/OVUIPreferencesUpdater.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

// What the updater needs of the offline service: hand the sync engine its new settings ("update_settings")
// and ask it to prepare its logs. Implementations are thread-safe.
class OVSyncEngineSettingsSink {
public:
    virtual ~OVSyncEngineSettingsSink() = default;
    // representation: the preferences' dictionary representation (password in clear, for the engine's
    // own channel only); the implementation builds the engine's request from it.
    virtual void updateSettingsWithParameters(const nlohmann::json& representation) = 0;
    virtual void prepareLogs(std::function<void(bool success, std::optional<Error> error)> completion) = 0;
};

// The login item (launch at login). Thread-safe.
class OVLaunchHelperSwitching {
public:
    virtual ~OVLaunchHelperSwitching() = default;
    // True when the switch succeeded.
    virtual bool setLauncherHelperEnabled(bool enabled) = 0;
};

// The open-file manager's part in double-click co-editing. Called on the caller's thread.
class OVOfficeDocumentsHandler {
public:
    virtual ~OVOfficeDocumentsHandler() = default;
    virtual void registerApplications() = 0;
    virtual void unregisterApplications() = 0;
};

// No lock of its own beyond the observers' list (m_mutex); every operation runs on its caller's thread
// and calls out without holding it.
class OVPreferencesUpdater final : public OVUIPreferencesUpdater, public OVUILogLevelUpdater {
public:
    using RefreshObserver = OVUIPreferencesUpdater::RefreshObserver;
    using ObserverToken = OVUIPreferencesUpdater::ObserverToken;

    // preferences must not be null; the others may be (that part is then skipped).
    OVPreferencesUpdater(std::shared_ptr<OVGeneralNotificationPublisher> server, std::shared_ptr<OVSyncEngineSettingsSink> offlineService,
                         std::shared_ptr<DKUserPreferences> userPreferences,
                         std::shared_ptr<OVLaunchHelperSwitching> launchHelperSwitcher);

    // The refresh notifier: views register a block called after each announced change.
    ObserverToken addRefreshObserver(RefreshObserver observer) override;
    void removeRefreshObserver(ObserverToken token) override;

    // Readers, straight from the user preferences.
    OVProxySettings proxySettings() const override { return m_userPreferences->proxySettings(); }
    OVBandwidthThrottling bandwidthThrottling() const override { return m_userPreferences->bandwidthThrottling(); }
    nlohmann::json collaborationSettingsForDrive(const Drive& drive) const override { return m_userPreferences->collaborationSettingsForDrive(drive); }
    bool isDoubleClickCollaborationEnabled() const override { return m_userPreferences->isDoubleClickCollaborationEnabled(); }
    bool isAutoLaunchEnabled() const { return m_userPreferences->isAutoLaunchEnabled(); }
    bool isDebugLogLevelEnabled() const override { return m_userPreferences->isDebugLoggingEnabled(); }

    // Stores only (callers announce with updatePreferences). Logs "[PREFS] Proxy changes applied".
    void updateProxySettings(const OVProxySettings& settings) override;
    // Logs "[PREFS] Bandwidth throttling applied" with "max_upload_KBps"/"max_download_KBps" (empty for -1).
    void updateBandwidthThrottling(const OVBandwidthThrottling& settings) override;
    void updateCollaborationSettings(const nlohmann::json& encodedSettings, const Drive& drive) override;
    // Nothing happens when the value is unchanged; else stores and (un)registers the office documents.
    void updateDoubleClickCollaboration(bool enabled, OVOfficeDocumentsHandler* openFileManager);
    // Refresh observers, the sync engine's settings, then "preferences_changed" with the broadcast
    // representation (the password sealed).
    void updatePreferences() override;
    // Switches the login item, then stores the choice (also when switching failed).
    void updateAutoLaunch(bool enabled);
    // Stores, sets this process's log level (500 or 400), logs "Log level changed", publishes
    // "loglevel_changed" {"level"} and then runs updatePreferences.
    void updateDebugLogLevel(bool enabled) override;
    void prepareLogs(std::function<void(bool success, std::optional<Error> error)> completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVGeneralNotificationPublisher> m_server;
    const std::shared_ptr<OVSyncEngineSettingsSink> m_offlineService;
    const std::shared_ptr<DKUserPreferences> m_userPreferences;
    const std::shared_ptr<OVLaunchHelperSwitching> m_launchHelperSwitcher;
    Mutex m_mutex;
    std::map<ObserverToken, RefreshObserver> m_observers GUARDED_BY(m_mutex);
    ObserverToken m_nextToken GUARDED_BY(m_mutex) = 1;
};
