// What the windows read and change of the user preferences: the proxy, the bandwidth limits and the
// co-editing settings of a drive, with a refresh notifier for announced changes. The application's
// preferences updater answers it; the test harness answers it from its scenario.
#pragma once

#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Common/UserInfo/OVBandwidthThrottling.h"
#include "Common/UserInfo/OVProxySettings.h"

// Every operation runs on its caller's thread; implementations say what they lock.
class OVUIPreferencesUpdater {
public:
    using RefreshObserver = std::function<void()>;
    using ObserverToken = std::uint64_t;

    virtual ~OVUIPreferencesUpdater() = default;

    // The refresh notifier: a block registered here runs after each announced change (updatePreferences),
    // on the announcing thread, until its token is removed. Tokens are never 0.
    virtual ObserverToken addRefreshObserver(RefreshObserver observer) = 0;
    virtual void removeRefreshObserver(ObserverToken token) = 0;

    virtual OVProxySettings proxySettings() const = 0;
    virtual OVBandwidthThrottling bandwidthThrottling() const = 0;
    // The drive's co-editing settings in their JSON form (CollaborationSettings::decode reads it).
    virtual nlohmann::json collaborationSettingsForDrive(const Drive& drive) const = 0;
    virtual bool isDoubleClickCollaborationEnabled() const = 0;

    // The three updates only store; a caller that wants the change announced calls updatePreferences after.
    virtual void updateProxySettings(const OVProxySettings& settings) = 0;
    virtual void updateBandwidthThrottling(const OVBandwidthThrottling& settings) = 0;
    virtual void updateCollaborationSettings(const nlohmann::json& encodedSettings, const Drive& drive) = 0;
    // Announces the stored preferences: the refresh observers first, then the rest of the system.
    virtual void updatePreferences() = 0;
};
