/*
 * Reacts to a new list of integrations by looking for a single top-priority default and storing it
 * as the drive's preference if none is stored yet. Without such a default, it checks whether the
 * stored preference is still in the list and, if not, downgrades the remembered answers. The
 * settings live in the store alone, so a call is one read, a change to a local copy and at most
 * one write.
 */
#include "Components/OpenFileManager/CollaborationPreferencesUpdater.h"

#include "PartnerIntegrations/IntegrationIdentity.h"

using partnerkit::Integration;

std::optional<Integration> CollaborationPreferencesUpdater::defaultIntegration(const std::vector<Integration>& integrations)
{
    std::vector<const Integration*> coEditing;
    for (const auto& integration : integrations)
        if (integration.actionType() == partnerkit::IntegrationType::open && integration.collaborationPriority() > 0)
            coEditing.push_back(&integration);
    if (coEditing.empty())
        return std::nullopt;
    const Integration* best = coEditing.front();
    for (const auto* integration : coEditing)
        if (integration->collaborationPriority() > best->collaborationPriority())
            best = integration;
    // A tie at the top names no clear default: priorities 5, 3, 3 give the integration with 5,
    // while 5, 5, 3 count two at the top and give none.
    int atTop = 0;
    for (const auto* integration : coEditing)
        if (integration->collaborationPriority() == best->collaborationPriority())
            ++atTop;
    if (atTop != 1)
        return std::nullopt;
    return *best;
}

void CollaborationPreferencesUpdater::integrationsDidUpdate(const std::vector<Integration>& integrations, const Drive& drive)
{
    auto settings = m_preferencesUpdater->collaborationSettingsForDrive(drive);
    if (auto preferred = defaultIntegration(integrations)) {
        // A preference that is already stored is kept; only a missing one is filled in, with the
        // enabled flag and the options carried over.
        if (!settings.preferredIntegration())
            settings = CollaborationSettings(settings.collaborationEnabled(), partnerkit::uniqueIdentifier(*preferred),
                                             settings.collaborationOptions());
        m_preferencesUpdater->updateCollaborationSettings(settings, drive);
        return;
    }
    // With no stored preference this check is skipped and the reset below runs as well.
    if (const auto& preferred = settings.preferredIntegration())
        for (const auto& integration : integrations)
            if (partnerkit::uniqueIdentifier(integration) == *preferred)
                return;
    auto options = settings.collaborationOptions();
    for (auto& [application, option] : options)
        if (option == CollaborationOption::always)
            option = CollaborationOption::ask;
    m_preferencesUpdater->updateCollaborationSettings(
        CollaborationSettings(settings.collaborationEnabled(), settings.preferredIntegration(), std::move(options)), drive);
}
