// The working copy of one drive's co-editing settings in the configure-drive dialog: the option of each
// office application and the preferred integration, the drive's co-editing integrations and the
// administrator's default among them, and Save. Settings are kept per user and domain, so drives of one
// user on one domain share them. Nothing is stored before save().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "Components/UserPreferences/CollaborationSettings.h"
#include "PartnerIntegrations/Integration.h"

class OVUIPreferencesUpdater;

// An entry of the preferred-integration dropdown: an integration, or "Not set".
struct IntegrationChoice {
    std::optional<partnerkit::Integration> integration;  // none: Not set

    // The integration's name, else its editor name, else its text; "Not set" without one.
    std::string title() const;
    // Both Not set, or integrations with equal app id and name.
    bool operator==(const IntegrationChoice& other) const;
};

// Queue: main. Owned by the configure-drive dialog's model.
class CollaborationPreferencesViewModel {
public:
    // The drive's partner integrations as known now; empty when none are known.
    using IntegrationsForDrive = std::function<std::vector<partnerkit::Integration>(const Drive&)>;
    // Marks an onboarding tip done (the tips centre); may be empty.
    using MarkTipDone = std::function<void(const std::string& tipId)>;

    // integrationsForDrive may be empty (no provider: no integrations, no default).
    CollaborationPreferencesViewModel(std::shared_ptr<OVUIPreferencesUpdater> preferencesUpdater, IntegrationsForDrive integrationsForDrive,
                                      Drive drive, MarkTipDone markTipDone = {});

    // The integrations whose action opens a file, with a co-editing priority above 0, without repeats of
    // one app id and name, highest priority first (the provider's order among equals). Computed once.
    const std::vector<partnerkit::Integration>& integrations();
    // The one integration with the highest priority; none when two or more share it. Computed once.
    const std::optional<partnerkit::Integration>& defaultIntegration();
    // The default alone when there is one; otherwise Not set followed by every integration.
    const std::vector<IntegrationChoice>& availableIntegrations();
    // The stored preferred integration among the integrations: the one whose identifier equals it.
    std::optional<partnerkit::Integration> preferredIntegration();
    // The integration in force: the default, else the preferred one.
    std::optional<partnerkit::Integration> integrationInForce();
    bool isDoubleClickCollaborationEnabled() const;
    // Double-click co-editing on, co-editing on and more than one integration.
    bool showsBanner();
    // "Always" needs an integration in force.
    bool isAlwaysBlocked() { return !integrationInForce(); }

    // Picking an integration brings back options parked by an earlier Not set; picking Not set (none)
    // parks the options and turns every always into ask.
    void setPreferredIntegration(const std::optional<partnerkit::Integration>& integration);
    void setOption(CollaborativeApplication application, CollaborationOption option);
    // Every application back to ask and no preferred integration (co-editing on or off as before); the
    // parked options are dropped too, so a later pick cannot bring back what was reset.
    void resetOptions();
    // Stores the settings for the drive's user and domain (the default's identifier when none is
    // preferred) and marks the co-editing tips done.
    void save();

    // True when the working copy differs from the settings read at construction.
    bool hasChanges() const { return !(m_settings == m_storedSettings); }
    const CollaborationSettings& settings() const { return m_settings; }
    const std::optional<CollaborationOptions>& unsavedCollaborationOptions() const { return m_unsavedCollaborationOptions; }
    const Drive& drive() const { return m_drive; }

private:
    // Set once in the constructor.
    const std::shared_ptr<OVUIPreferencesUpdater> m_preferencesUpdater;
    const IntegrationsForDrive m_integrationsForDrive;
    const Drive m_drive;
    const MarkTipDone m_markTipDone;
    // Main queue only.
    std::optional<CollaborationOptions> m_unsavedCollaborationOptions;
    CollaborationSettings m_settings;
    CollaborationSettings m_storedSettings;
    std::optional<std::vector<partnerkit::Integration>> m_integrations;
    std::optional<std::optional<partnerkit::Integration>> m_defaultIntegration;
    std::optional<std::vector<IntegrationChoice>> m_availableIntegrations;
};
