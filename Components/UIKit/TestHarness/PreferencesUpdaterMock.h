// The test harness's preferences updater and language settings: the preference panes, the co-editing
// settings and the open-file manager read the test scenario's preferences ("preferencesScenario") and
// every change they make is accepted and dropped, so the next read gives the scenario's value again. The
// language is English and counts as set; nothing is stored and no change is announced.
#pragma once

#include <atomic>
#include <memory>

#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Components/UIKit/TestHarness/PreferencesScenario.h"
#include "Components/UserPreferences/OVUIPreferencesUpdater.h"

class Scenario;

// Thread-safe: all methods; each answers at once on its caller's thread.
class PreferencesUpdaterMock final : public OVUIPreferencesUpdater, public OVLanguageSettingsProtocol {
public:
    explicit PreferencesUpdaterMock(const Scenario& scenario);

    // The refresh notifier never fires: a registered block is never called.
    ObserverToken addRefreshObserver(RefreshObserver observer) override;
    void removeRefreshObserver(ObserverToken token) override;

    OVProxySettings proxySettings() const override { return m_preferencesScenario->proxySettings; }
    OVBandwidthThrottling bandwidthThrottling() const override { return m_preferencesScenario->bandwidthThrottling; }
    // The scenario's settings, whatever the drive.
    nlohmann::json collaborationSettingsForDrive(const Drive& drive) const override;
    bool isDoubleClickCollaborationEnabled() const override { return true; }

    void updateProxySettings(const OVProxySettings&) override {}
    void updateBandwidthThrottling(const OVBandwidthThrottling&) override {}
    void updateCollaborationSettings(const nlohmann::json&, const Drive&) override {}
    void updatePreferences() override {}

    Language currentLanguage() const override { return Language::english(); }
    void setLanguage(const Language&) override {}
    void setLanguageWithLocale(const std::string&) override {}
    void removeLanguage() override {}
    bool isLanguageSet() const override { return true; }

private:
    // Set once in the constructor: the scenario's own object, read at every call.
    const std::shared_ptr<const PreferencesScenario> m_preferencesScenario;
    std::atomic<ObserverToken> m_nextToken{1};
};
