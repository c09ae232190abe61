// Applying preference changes and announcing them.
#include "Components/UserPreferences/OVPreferencesUpdater.h"

#include "Common/Constants/OVBandwidthThrottlingValues.h"
#include "Common/IPCNames/OVGeneralEvent.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"

OVPreferencesUpdater::OVPreferencesUpdater(std::shared_ptr<OVGeneralNotificationPublisher> server,
                                           std::shared_ptr<OVSyncEngineSettingsSink> offlineService,
                                           std::shared_ptr<DKUserPreferences> userPreferences,
                                           std::shared_ptr<OVLaunchHelperSwitching> launchHelperSwitcher)
    : m_server(std::move(server))
    , m_offlineService(std::move(offlineService))
    , m_userPreferences(std::move(userPreferences))
    , m_launchHelperSwitcher(std::move(launchHelperSwitcher))
{
}

OVPreferencesUpdater::ObserverToken OVPreferencesUpdater::addRefreshObserver(RefreshObserver observer)
{
    MutexLock lock(m_mutex);
    // Counting starts at 1, which keeps 0 free as a value no observer ever gets.
    ObserverToken token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void OVPreferencesUpdater::removeRefreshObserver(ObserverToken token)
{
    MutexLock lock(m_mutex);
    m_observers.erase(token);
}

void OVPreferencesUpdater::updatePreferences()
{
    // This is read before the observers run, so the sync engine gets the preferences as they stood
    // on entry. The broadcast at the end is read separately, after them.
    nlohmann::json representation = m_userPreferences->dictionaryRepresentation();
    std::vector<RefreshObserver> observers;
    {
        // The observers are copied under the lock and run outside it, so one of them may add or
        // remove observers without deadlocking. The price is that an observer removed by another
        // thread in the meantime can still run once more. The map is ordered by token, so they run
        // in the order they were registered.
        MutexLock lock(m_mutex);
        for (const auto& [token, observer] : m_observers)
            observers.push_back(observer);
    }
    for (const auto& observer : observers)
        observer();
    if (m_offlineService)
        m_offlineService->updateSettingsWithParameters(representation);
    // The server must get the broadcast form, not the representation used above, which carries the
    // password in clear for the engine alone.
    if (m_server)
        m_server->publishNotification(std::string(OVGeneralEvent::preferencesChanged), m_userPreferences->broadcastRepresentation());
}

void OVPreferencesUpdater::updateProxySettings(const OVProxySettings& settings)
{
    DKLogInfo("[PREFS] Proxy changes applied", nlohmann::json::object());
    m_userPreferences->updateProxySettings(settings);
}

void OVPreferencesUpdater::updateBandwidthThrottling(const OVBandwidthThrottling& settings)
{
    // The default value is logged as an empty text and any other limit as its digits, so 500
    // appears as "500".
    auto text = [](std::int64_t limit) {
        return limit == OVBandwidthThrottlingValues::defaultValue ? std::string() : std::to_string(limit);
    };
    DKLogInfo("[PREFS] Bandwidth throttling applied",
              (nlohmann::json{{"max_upload_KBps", text(settings.maxUploadKBps())}, {"max_download_KBps", text(settings.maxDownloadKBps())}}));
    m_userPreferences->updateBandwidthThrottling(settings);
}

void OVPreferencesUpdater::updateCollaborationSettings(const nlohmann::json& encodedSettings, const Drive& drive)
{
    m_userPreferences->updateCollaborationSettings(encodedSettings, drive);
}

void OVPreferencesUpdater::updateDoubleClickCollaboration(bool enabled, OVOfficeDocumentsHandler* openFileManager)
{
    // This check keeps a repeated request from registering or unregistering the applications
    // again.
    if (enabled == m_userPreferences->isDoubleClickCollaborationEnabled())
        return;
    // The choice is stored before the handler is looked at, so it is kept even when no handler is
    // passed.
    m_userPreferences->updateDoubleClickCollaboration(enabled);
    if (!openFileManager)
        return;
    if (enabled)
        openFileManager->registerApplications();
    else
        openFileManager->unregisterApplications();
}

void OVPreferencesUpdater::updateAutoLaunch(bool enabled)
{
    // The result of the switch is not looked at, so the stored value is the user's choice and not
    // proof of the login item's state.
    if (m_launchHelperSwitcher)
        m_launchHelperSwitcher->setLauncherHelperEnabled(enabled);
    m_userPreferences->updateAutoLaunch(enabled);
}

void OVPreferencesUpdater::updateDebugLogLevel(bool enabled)
{
    DKLogInfo("[PREFS] Debug log changes applied", nlohmann::json::object());
    m_userPreferences->updateDebugLogs(enabled);
    // The level is read back after the store, so both loggers and the notification use the number
    // the preferences derive from the new flag.
    int level = m_userPreferences->logLevel();
    // Both loggers are switched before the debug line below, so that line is already filtered by
    // the new level.
    DKLogger::setGlobalLogLevel(level);
    Logging::updateLevel(level);
    DKLogDebug("Log level changed", (nlohmann::json{{"level", DKLoggerLevelName(level)}}));
    if (m_server)
        m_server->publishNotification(std::string(OVGeneralEvent::loglevelChanged), {{"level", level}});
    // Unlike the proxy and bandwidth updates, this one announces itself, so a caller need not call
    // updatePreferences afterwards.
    updatePreferences();
}

void OVPreferencesUpdater::prepareLogs(std::function<void(bool success, std::optional<Error> error)> completion)
{
    DKLogInfo("[PREFS] Preparing Logs in logs folder", nlohmann::json::object());
    // Without an offline service the completion runs at once on the caller's thread, before this
    // method returns. Otherwise it is moved to the service, which decides when it runs.
    if (!m_offlineService) {
        if (completion)
            completion(false, Error::make("com.orvane.preferences", -1, "No offline service"));
        return;
    }
    m_offlineService->prepareLogs(std::move(completion));
}
