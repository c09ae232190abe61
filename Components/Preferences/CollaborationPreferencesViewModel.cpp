/*
 * Edits a copy of one drive's co-editing settings and writes it back only in save(). The
 * constructor reads the stored settings into the working copy and keeps a second copy for
 * comparison. The integration list is computed on first use, and the default and the dropdown
 * entries follow from it; all three are then kept, so a later change at the provider is not seen.
 * Setters replace the working copy with an updated one.
 */
#include "Components/Preferences/CollaborationPreferencesViewModel.h"

#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Components/Preferences/PreferencesStrings.h"
#include "Components/UserPreferences/OVUIPreferencesUpdater.h"
#include "PartnerIntegrations/IntegrationIdentity.h"

namespace {

// The onboarding tips that point at the co-editing options; done once the user saved them.
constexpr const char* kCollaborationTips[] = {"openDrivesCollaborationTip", "openDriveConfigurationCollaborationTip"};

// The app id alone does not decide: two integrations of one app with different names stay separate
// entries.
bool sameIntegration(const partnerkit::Integration& a, const partnerkit::Integration& b)
{
    return a.appId() == b.appId() && a.name() == b.name();
}

// The settings stored for the drive's user and domain; the default ones when none are stored or they do
// not decode.
CollaborationSettings storedSettings(OVUIPreferencesUpdater& preferencesUpdater, const Drive& drive)
{
    auto stored = CollaborationSettings::decode(preferencesUpdater.collaborationSettingsForDrive(drive));
    return stored ? *stored : CollaborationSettings::defaultSettings();
}

}  // namespace

std::string IntegrationChoice::title() const
{
    if (!integration)
        return PreferencesStrings::collabNotSet();
    if (integration->name())
        return *integration->name();
    if (integration->editorName())
        return *integration->editorName();
    return integration->text();
}

bool IntegrationChoice::operator==(const IntegrationChoice& other) const
{
    // With either side empty the two are equal only when both are. This return also keeps the
    // dereferences below away from an empty optional.
    if (!integration || !other.integration)
        return !integration && !other.integration;
    return sameIntegration(*integration, *other.integration);
}

// The parameters are moved from first, so the stored settings are read through the members.
// Members are initialised in the order of their declaration: the updater and the drive have to
// stay declared before m_settings, and m_settings before m_storedSettings. The updater must not be
// null, as it is used here at once.
CollaborationPreferencesViewModel::CollaborationPreferencesViewModel(std::shared_ptr<OVUIPreferencesUpdater> preferencesUpdater,
                                                                     IntegrationsForDrive integrationsForDrive, Drive drive, MarkTipDone markTipDone)
    : m_preferencesUpdater(std::move(preferencesUpdater)),
      m_integrationsForDrive(std::move(integrationsForDrive)),
      m_drive(std::move(drive)),
      m_markTipDone(std::move(markTipDone)),
      m_settings(storedSettings(*m_preferencesUpdater, m_drive)),
      m_storedSettings(m_settings)
{
}

const std::vector<partnerkit::Integration>& CollaborationPreferencesViewModel::integrations()
{
    if (!m_integrations) {
        std::vector<partnerkit::Integration> found;
        if (m_integrationsForDrive) {
            for (auto& integration : m_integrationsForDrive(m_drive)) {
                if (integration.actionType() != partnerkit::IntegrationType::open || integration.collaborationPriority() <= 0)
                    continue;
                // Repeats are dropped before sorting, so the provider's first one stays even if a
                // later one has a higher priority.
                if (std::any_of(found.begin(), found.end(), [&](const auto& kept) { return sameIntegration(kept, integration); }))
                    continue;
                found.push_back(std::move(integration));
            }
            std::stable_sort(found.begin(), found.end(),
                             [](const auto& a, const auto& b) { return a.collaborationPriority() > b.collaborationPriority(); });
        }
        m_integrations = std::move(found);
    }
    return *m_integrations;
}

const std::optional<partnerkit::Integration>& CollaborationPreferencesViewModel::defaultIntegration()
{
    // The outer optional tells whether the answer is known, the inner one whether there is a
    // default, so "no default" is remembered too.
    if (!m_defaultIntegration) {
        const auto& all = integrations();
        std::optional<partnerkit::Integration> found;
        // The list is sorted, so comparing the first two is enough: priorities 5 and 3 give the
        // first, 5 and 5 give none.
        if (!all.empty() && (all.size() == 1 || all[1].collaborationPriority() < all[0].collaborationPriority()))
            found = all[0];
        m_defaultIntegration = std::move(found);
    }
    return *m_defaultIntegration;
}

const std::vector<IntegrationChoice>& CollaborationPreferencesViewModel::availableIntegrations()
{
    if (!m_availableIntegrations) {
        std::vector<IntegrationChoice> choices;
        if (const auto& standard = defaultIntegration()) {
            choices.push_back({*standard});
        } else {
            choices.push_back({});
            for (const auto& integration : integrations())
                choices.push_back({integration});
        }
        m_availableIntegrations = std::move(choices);
    }
    return *m_availableIntegrations;
}

std::optional<partnerkit::Integration> CollaborationPreferencesViewModel::preferredIntegration()
{
    const auto& preferred = m_settings.preferredIntegration();
    if (!preferred)
        return std::nullopt;
    // The identifier is compared whole: one app id may be a part of another's ("mswopi" in "mswopibeta").
    for (const auto& integration : integrations())
        if (partnerkit::uniqueIdentifier(integration) == *preferred)
            return integration;
    return std::nullopt;
}

std::optional<partnerkit::Integration> CollaborationPreferencesViewModel::integrationInForce()
{
    if (const auto& standard = defaultIntegration())
        return standard;
    return preferredIntegration();
}

bool CollaborationPreferencesViewModel::isDoubleClickCollaborationEnabled() const
{
    return m_preferencesUpdater->isDoubleClickCollaborationEnabled();
}

bool CollaborationPreferencesViewModel::showsBanner()
{
    // The count comes last, so the provider is not asked while either switch is off.
    return isDoubleClickCollaborationEnabled() && m_settings.collaborationEnabled() && integrations().size() > 1;
}

void CollaborationPreferencesViewModel::setPreferredIntegration(const std::optional<partnerkit::Integration>& integration)
{
    if (integration) {
        // Parked options return only on the step from no preference to one; going from one
        // integration to another keeps the current options. Options edited since Not set are
        // replaced by the parked ones.
        if (!m_settings.preferredIntegration() && m_unsavedCollaborationOptions)
            m_settings = m_settings.updatingOptions(*m_unsavedCollaborationOptions);
        m_settings = m_settings.updatingPreferredIntegration(partnerkit::uniqueIdentifier(*integration));
        return;
    }
    // Copied before the loop below, which overwrites every always. An application on always shows
    // ask after this, and always again after the next pick.
    m_unsavedCollaborationOptions = m_settings.collaborationOptions();
    auto options = m_settings.collaborationOptions();
    for (auto& [application, option] : options)
        if (option == CollaborationOption::always)
            option = CollaborationOption::ask;
    m_settings = m_settings.updatingOptions(std::move(options)).updatingPreferredIntegration(std::nullopt);
}

void CollaborationPreferencesViewModel::setOption(CollaborativeApplication application, CollaborationOption option)
{
    m_settings = m_settings.updatingOption(option, application);
}

void CollaborationPreferencesViewModel::resetOptions()
{
    m_settings = m_settings.updatingOptions(CollaborationSettings::defaultSettings().collaborationOptions()).updatingPreferredIntegration(std::nullopt);
    m_unsavedCollaborationOptions.reset();
}

void CollaborationPreferencesViewModel::save()
{
    // Comes before encode() so that the default's identifier is stored too. A preferred identifier
    // already in the settings is kept, even when a default exists.
    if (!m_settings.preferredIntegration())
        if (const auto& standard = defaultIntegration())
            m_settings = m_settings.updatingPreferredIntegration(partnerkit::uniqueIdentifier(*standard));
    m_preferencesUpdater->updateCollaborationSettings(m_settings.encode(), m_drive);
    // The saved state becomes the new baseline, so hasChanges() is false from here until the next
    // edit.
    m_storedSettings = m_settings;
    Logger::sharedLogger()->info("{drive}: co-editing settings saved", {{"drive", m_drive.userAtDomain()}});
    if (m_markTipDone)
        for (const char* tip : kCollaborationTips)
            m_markTipDone(tip);
}
