/*
 * Holds the editable copy of the proxy, speed and language preferences and moves it to and from
 * the stored ones. reload fills the proxy and speed fields from the updater, hasChanges compares
 * all fields with what is stored, and save validates, writes through the updater and passes the
 * language to apply, which goes to the language settings instead. Models have to be made by
 * create: the observer and the restart dialog rely on weak pointers to a model owned by a
 * shared_ptr.
 */
#include "Components/Preferences/PreferencesViewModel.h"

#include "Common/Logger/Logger.h"
#include "Common/UserInfo/OVBandwidthThrottling.h"
#include "Components/Preferences/PreferencesStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/UserPreferences/OVUIPreferencesUpdater.h"
#include "Platform/Dispatch/DispatchQueue.h"

const std::string& toMessage(PreferencesValidationError error)
{
    // There is no default case, so a compiler can warn when an enumerator is added; the return
    // after the switch gives every path a value.
    switch (error) {
    case PreferencesValidationError::missingProxy:
        return PreferencesStrings::missingProxy();
    case PreferencesValidationError::invalidSpeedValue:
        break;
    }
    return PreferencesStrings::invalidSpeedValue();
}

const char* toString(PreferencesValidationError error)
{
    switch (error) {
    case PreferencesValidationError::missingProxy:
        return "missingProxy";
    case PreferencesValidationError::invalidSpeedValue:
        break;
    }
    return "invalidSpeedValue";
}

namespace {

// Zero passes whatever the minimum is; any other value has to reach kMinimumSpeedKBps.
bool isValidSpeed(std::int64_t value) { return value == 0 || value >= PreferencesViewModel::kMinimumSpeedKBps; }

}  // namespace

std::shared_ptr<PreferencesViewModel> PreferencesViewModel::create(Collaborators collaborators)
{
    auto model = std::make_shared<PreferencesViewModel>(std::move(collaborators));
    if (const auto& localization = model->m_collaborators.localization) {
        std::weak_ptr<PreferencesViewModel> weakModel = model;
        // Registered after construction, since a weak pointer to the model needs its shared owner
        // first. Observers may be called on any thread, so the update hops to the main queue, and
        // the weak pointer keeps a queued update from prolonging the model's life. The
        // registration lasts as long as the token stored in the model.
        model->m_localizationToken = localization->registerObserver([weakModel] {
            DispatchQueue::main()->async([weakModel] {
                if (auto model = weakModel.lock())
                    model->localizationUpdated();
            });
        });
    }
    return model;
}

// The language is read from the parameter before m_collaborators moves it away. Members are
// initialized in declaration order, so language has to stay declared ahead of m_collaborators.
PreferencesViewModel::PreferencesViewModel(Collaborators collaborators)
    : language(collaborators.languageSettings->currentLanguage()), m_collaborators(std::move(collaborators))
{
    reload();
    if (m_collaborators.localization)
        languageEnabled = m_collaborators.localization->isLocalizationEnabled();
}

void PreferencesViewModel::localizationUpdated()
{
    // Not checked for null: this runs only from the observer, which create registers only when
    // there is a localization service.
    languageEnabled = m_collaborators.localization->isLocalizationEnabled();
    if (onUpdate)
        onUpdate();
}

OVProxySettings PreferencesViewModel::proxySettings() const
{
    // The username and password are passed on even when authentication or the whole proxy is
    // switched off.
    return OVProxySettings(proxyEnabled, address, port, requiresAuthentication, username, password);
}

bool PreferencesViewModel::hasChanges() const
{
    const auto& updater = *m_collaborators.preferencesUpdater;
    if (!(updater.proxySettings() == proxySettings()))
        return true;
    if (!(updater.bandwidthThrottling() == OVBandwidthThrottling(maxUploadSpeed, maxDownloadSpeed)))
        return true;
    return !(language == m_collaborators.languageSettings->currentLanguage());
}

std::optional<PreferencesValidationError> PreferencesViewModel::validate() const
{
    // Fields that are switched off are not checked: a disabled proxy with an empty address is
    // valid, and so is an enabled one without a username while authentication is off.
    if (!proxyEnabled)
        return std::nullopt;
    if (address.empty() || port.empty())
        return PreferencesValidationError::missingProxy;
    if (!requiresAuthentication)
        return std::nullopt;
    if (username.empty() || password.empty())
        return PreferencesValidationError::missingProxy;
    return std::nullopt;
}

std::optional<PreferencesValidationError> PreferencesViewModel::save()
{
    auto error = validate();
    // The speeds are checked here and not in validate, and only when the proxy fields are in
    // order, so one alert appears at a time and the proxy error comes first.
    if (!error && !(isValidSpeed(maxUploadSpeed) && isValidSpeed(maxDownloadSpeed)))
        error = PreferencesValidationError::invalidSpeedValue;
    if (error) {
        Logger::sharedLogger()->info("Preferences: not saved: {error}", {{"error", toString(*error)}});
        m_collaborators.alertCenter->show({toMessage(*error), Alert::Kind::error, Alert::kDefaultTimeout});
        return error;
    }
    auto& updater = *m_collaborators.preferencesUpdater;
    // Nothing has been written before this point, so a refused save leaves the stored preferences
    // as they were. updatePreferences comes once, after both new values are handed over.
    updater.updateProxySettings(proxySettings());
    updater.updateBandwidthThrottling(OVBandwidthThrottling(maxUploadSpeed, maxDownloadSpeed));
    updater.updatePreferences();
    m_collaborators.alertCenter->show({PreferencesStrings::saved(), Alert::Kind::info, Alert::kDefaultTimeout});
    apply(language, true);
    return std::nullopt;
}

void PreferencesViewModel::reload()
{
    const auto& updater = *m_collaborators.preferencesUpdater;
    const auto limits = updater.bandwidthThrottling();
    maxUploadSpeed = limits.maxUploadKBps();
    maxDownloadSpeed = limits.maxDownloadKBps();
    const auto proxy = updater.proxySettings();
    address = proxy.address();
    port = proxy.port();
    username = proxy.username();
    password = proxy.password();
    proxyEnabled = proxy.proxyEnabled();
    requiresAuthentication = proxy.requiresAuthentication();
}

void PreferencesViewModel::confirmDiscardingChanges(std::function<void(bool)> completion)
{
    // Both buttons' callbacks refer to one completion object, so any state it captured is shared
    // and not duplicated.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
    m_collaborators.dialogCenter->showConfirmation({PreferencesStrings::confirmationTitle(), PreferencesStrings::confirmationMessage(),
                                                    GenericStrings::continueButton(), GenericStrings::cancel()},
                                                   [shared] { (*shared)(true); }, [shared] { (*shared)(false); });
}

void PreferencesViewModel::apply(const Language& chosen, bool confirmRestart)
{
    auto& settings = *m_collaborators.languageSettings;
    // Without this check every save would ask for a restart, since save calls apply even when the
    // language is unchanged.
    if (chosen == settings.currentLanguage())
        return;
    settings.setLanguage(chosen);
    Logger::sharedLogger()->info("Preferences: language {code} stored for the next start", {{"code", chosen.code}});
    if (!confirmRestart)
        return;
    std::weak_ptr<PreferencesViewModel> weakSelf = weak_from_this();
    m_collaborators.dialogCenter->showConfirmation(
        {GenericStrings::appName(), PreferencesStrings::languageConfirmationMessage(), PreferencesStrings::languageConfirmationConfirmTitle(),
         PreferencesStrings::languageConfirmationCancelTitle()},
        [weakSelf] {
            // The dialog may be answered after the model is gone, and the restart callback is
            // optional; in either case the button does nothing and the language stays stored.
            if (auto self = weakSelf.lock(); self && self->m_collaborators.restartApplication)
                self->m_collaborators.restartApplication();
        },
        nullptr);
}
