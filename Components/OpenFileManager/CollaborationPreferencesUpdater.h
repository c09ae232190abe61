// Keeps a drive's co-editing settings in line with the integrations the cloud offers it: fills in the
// preferred integration when the domain designates one clear default, and turns every "always" back into
// "ask" when the preferred integration is no longer offered. Only integrations of a successful fetch
// reach it, so a failed fetch never changes the settings.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Components/OpenFileManager/CollaborationSettingsStore.h"
#include "PartnerIntegrations/Integration.h"

// Runs on the thread on which the integrations provider notifies its observers; no state of its own.
class CollaborationPreferencesUpdater {
public:
    explicit CollaborationPreferencesUpdater(std::shared_ptr<CollaborationSettingsStore> preferencesUpdater)
        : m_preferencesUpdater(std::move(preferencesUpdater))
    {
    }

    // The drive's current integrations, as the provider fetched them successfully.
    void integrationsDidUpdate(const std::vector<partnerkit::Integration>& integrations, const Drive& drive);

    // The open integrations with a priority above 0 whose highest priority is held by exactly one.
    static std::optional<partnerkit::Integration> defaultIntegration(const std::vector<partnerkit::Integration>& integrations);

private:
    // Set once in the constructor.
    const std::shared_ptr<CollaborationSettingsStore> m_preferencesUpdater;
};

using OVCollaborationPreferencesUpdater = CollaborationPreferencesUpdater;
