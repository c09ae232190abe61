// The model of the settings window's Preferences page: an editable copy of the bandwidth limits, the
// proxy settings and the interface language, whether it differs from what is stored, its validation,
// and Save, which stores it through the preferences updater (which tells the other processes and the
// sync engine). It asks before unsaved edits are dropped and offers the restart a new language needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/UserInfo/OVProxySettings.h"
#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Components/Preferences/LocalizationAvailability.h"
#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/UIKit/Main/DialogCenter.h"

class OVUIPreferencesUpdater;

enum class PreferencesValidationError { missingProxy, invalidSpeedValue };

// The alert text of the error.
const std::string& toMessage(PreferencesValidationError error);
const char* toString(PreferencesValidationError error);

// Queue: main. Shared by the page and its groups (they read and write the fields directly).
class PreferencesViewModel : public std::enable_shared_from_this<PreferencesViewModel> {
public:
    // The lowest limit other than 0 (no limit), in KB/s.
    static constexpr std::int64_t kMinimumSpeedKBps = 25;

    struct Collaborators {
        std::shared_ptr<OVUIPreferencesUpdater> preferencesUpdater;
        std::shared_ptr<OVLanguageSettingsProtocol> languageSettings;
        std::shared_ptr<AlertCenter> alertCenter;
        std::shared_ptr<DialogCenter> dialogCenter;
        std::function<void()> restartApplication;  // may be empty: "Restart Now" then does nothing
        std::shared_ptr<LocalizationAvailability> localization;  // none: the language may be chosen
    };

    // The fields start equal to the stored values; registers with the localization switch.
    static std::shared_ptr<PreferencesViewModel> create(Collaborators collaborators);

    // True when the fields differ from what is stored (evaluated on each call).
    bool hasChanges() const;
    // The proxy rules only; none when they pass.
    std::optional<PreferencesValidationError> validate() const;
    // Validates (one error alert on failure, nothing stored), stores proxy and limits, announces them,
    // shows the saved alert and applies the language (offering the restart). None when stored.
    std::optional<PreferencesValidationError> save();
    // Copies the stored limits and proxy settings into the fields again (the language stays as chosen).
    void reload();
    // Asks "Continue without saving?"; completion(true) on Continue, completion(false) on Cancel.
    void confirmDiscardingChanges(std::function<void(bool)> completion);
    // Stores a language that differs from the one in force; with confirmRestart asks to restart now.
    void apply(const Language& language, bool confirmRestart);
    // The six proxy fields as settings.
    OVProxySettings proxySettings() const;

    // The fields the groups edit.
    std::int64_t maxUploadSpeed = 0;
    std::int64_t maxDownloadSpeed = 0;
    bool proxyEnabled = false;
    std::string address;
    std::string port;
    bool requiresAuthentication = false;
    std::string password;
    std::string username;
    Language language;
    bool languageEnabled = true;
    // Run on the main queue after each localization update (the page's updateView).
    std::function<void()> onUpdate;
    // Shows the Drives tab (the co-editing notice's link); set by the window.
    std::function<void()> showDrivesTab;

    const std::shared_ptr<OVUIPreferencesUpdater>& preferencesUpdater() const { return m_collaborators.preferencesUpdater; }
    const std::shared_ptr<OVLanguageSettingsProtocol>& languageSettings() const { return m_collaborators.languageSettings; }

    explicit PreferencesViewModel(Collaborators collaborators);

private:
    void localizationUpdated();

    // Set once in the constructor.
    const Collaborators m_collaborators;
    // Main queue only.
    std::shared_ptr<void> m_localizationToken;
};
