// The two services the settings window needs to build its Preferences page's model: the preferences
// updater and the language settings. The application's start-up makes it from its own; the test harness
// from its stand-ins.
#pragma once

#include <memory>

#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Components/UserPreferences/OVUIPreferencesUpdater.h"

// Immutable after construction.
class PreferencesDependencies {
public:
    PreferencesDependencies(std::shared_ptr<OVUIPreferencesUpdater> preferencesUpdater, std::shared_ptr<OVLanguageSettingsProtocol> languageSettings)
        : m_preferencesUpdater(std::move(preferencesUpdater)), m_languageSettings(std::move(languageSettings))
    {
    }
    const std::shared_ptr<OVUIPreferencesUpdater>& preferencesUpdater() const { return m_preferencesUpdater; }
    const std::shared_ptr<OVLanguageSettingsProtocol>& languageSettings() const { return m_languageSettings; }

private:
    // Set once in the constructor.
    const std::shared_ptr<OVUIPreferencesUpdater> m_preferencesUpdater;
    const std::shared_ptr<OVLanguageSettingsProtocol> m_languageSettings;
};
