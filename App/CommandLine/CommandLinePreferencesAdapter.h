// The command-line service's view of the preferences: the preferences updater for what the preference
// panes change, the launch context for the demo-mode and cURL-logs flags. Launch at login and
// double-click co-editing answer an error when the application has no login item or open-file manager
// to apply them, instead of storing a choice that nothing carries out.
#pragma once

#include <memory>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Services/CommandLineService/CommandLinePreferences.h"

// Thread-safe (its collaborators are); keeps no state of its own.
class CommandLinePreferencesAdapter final : public CommandLinePreferences {
public:
    static constexpr const char* kAutoLaunchUnavailable = "Launch at login is not available";
    static constexpr const char* kDoubleClickUnavailable = "Double-click collaboration is not available";

    // updater and launchContext must not be null. loginItem and openFileManager may be (that setting then
    // answers an error); loginItem must be the switcher the updater was built with.
    CommandLinePreferencesAdapter(std::shared_ptr<OVPreferencesUpdater> updater, std::shared_ptr<OVLaunchContext> launchContext,
                                  std::shared_ptr<OVLaunchHelperSwitching> loginItem,
                                  std::shared_ptr<OVOfficeDocumentsHandler> openFileManager);

    bool isDebugLogLevelEnabled() override { return m_updater->isDebugLogLevelEnabled(); }
    void updateDebugLogLevel(bool enabled) override { m_updater->updateDebugLogLevel(enabled); }
    OVProxySettings proxySettings() override { return m_updater->proxySettings(); }
    void updateProxySettings(const OVProxySettings& settings) override { m_updater->updateProxySettings(settings); }
    OVBandwidthThrottling bandwidthThrottling() override { return m_updater->bandwidthThrottling(); }
    void updateBandwidthThrottling(const OVBandwidthThrottling& throttling) override
    {
        m_updater->updateBandwidthThrottling(throttling);
    }
    void updatePreferences() override { m_updater->updatePreferences(); }
    bool isAutoLaunchEnabled() override { return m_updater->isAutoLaunchEnabled(); }
    Status updateAutoLaunch(bool enabled) override;
    bool isDoubleClickCollaborationEnabled() override { return m_updater->isDoubleClickCollaborationEnabled(); }
    Status updateDoubleClickCollaboration(bool enabled) override;
    bool showVortiqSyncedIcons() override { return m_launchContext->showVortiqSyncedIcons(); }
    void setShowVortiqSyncedIcons(bool enabled) override { m_launchContext->setShowVortiqSyncedIcons(enabled); }
    bool enableCURLlogs() override { return m_launchContext->enableCURLlogs(); }
    void setEnableCURLlogs(bool enabled) override { m_launchContext->setEnableCURLlogs(enabled); }

private:
    // Set once in the constructor.
    const std::shared_ptr<OVPreferencesUpdater> m_updater;
    const std::shared_ptr<OVLaunchContext> m_launchContext;
    const std::shared_ptr<OVLaunchHelperSwitching> m_loginItem;
    const std::shared_ptr<OVOfficeDocumentsHandler> m_openFileManager;
};
