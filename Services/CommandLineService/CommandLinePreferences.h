// What the preference handlers need of the application shell: the preferences updater (debug logging,
// proxy, bandwidth limits, launch at login, double-click co-editing), the launch context's two diagnostic
// flags and the open-file manager. The application implements it over its preferences updater; a part
// it cannot carry out answers an error instead of storing a choice that nothing applies.
#pragma once

#include "Common/UserInfo/OVBandwidthThrottling.h"
#include "Common/UserInfo/OVProxySettings.h"
#include "Platform/Error.h"

// Interface. Implementations are thread-safe; every call returns once its change is stored and announced.
class CommandLinePreferences {
public:
    virtual ~CommandLinePreferences() = default;

    // Debug logging: stores the flag, sets the process's log level (500 on, 400 off), publishes
    // "loglevel_changed" and announces the preferences.
    virtual bool isDebugLogLevelEnabled() = 0;
    virtual void updateDebugLogLevel(bool enabled) = 0;

    // Stores only; the caller announces with updatePreferences.
    virtual OVProxySettings proxySettings() = 0;
    virtual void updateProxySettings(const OVProxySettings& settings) = 0;
    virtual OVBandwidthThrottling bandwidthThrottling() = 0;
    virtual void updateBandwidthThrottling(const OVBandwidthThrottling& throttling) = 0;
    // Tells the views, the sync engine and the other processes ("preferences_changed").
    virtual void updatePreferences() = 0;

    // Switches the login item and stores the flag; an error when launch at login cannot be switched here.
    virtual bool isAutoLaunchEnabled() = 0;
    virtual Status updateAutoLaunch(bool enabled) = 0;
    // Stores the flag (when it changed) and has the open-file manager take or hand back the office
    // document types; an error when there is no open-file manager.
    virtual bool isDoubleClickCollaborationEnabled() = 0;
    virtual Status updateDoubleClickCollaboration(bool enabled) = 0;

    // The launch context's flags, written into the global external preferences file.
    virtual bool showVortiqSyncedIcons() = 0;
    virtual void setShowVortiqSyncedIcons(bool enabled) = 0;
    virtual bool enableCURLlogs() = 0;
    virtual void setEnableCURLlogs(bool enabled) = 0;
};
