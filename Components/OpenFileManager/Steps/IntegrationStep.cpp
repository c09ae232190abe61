#include "Components/OpenFileManager/Steps/IntegrationStep.h"

#include <algorithm>

#include "Components/OpenFileManager/FileValidationFailureReason.h"
#include "PartnerIntegrations/IntegrationIdentity.h"

using partnerkit::Integration;

IntegrationStep::IntegrationStep(std::shared_ptr<CollaborationIntegrationsProvider> integrationsProvider)
    : m_integrationsProvider(std::move(integrationsProvider))
{
}

std::optional<Integration> IntegrationStep::defaultChoice(const std::vector<Integration>& candidates, const CollaborationSettings& settings)
{
    for (const auto& candidate : candidates)
        if (candidate.collaborationDefault())
            return candidate;
    if (const auto& preferred = settings.preferredIntegration())
        for (const auto& candidate : candidates)
            if (partnerkit::uniqueIdentifier(candidate) == *preferred)
                return candidate;
    if (candidates.size() == 1)
        return candidates.front();
    return std::nullopt;
}

void IntegrationStep::run(OpenFileRecordE input, Completion completion)
{
    std::vector<Integration> candidates;
    for (auto& integration : m_integrationsProvider->integrationsForDrive(*input.drive, {input.remotePath}))
        if (integration.collaboration() && integration.actionType() == partnerkit::IntegrationType::open)
            candidates.push_back(std::move(integration));
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Integration& left, const Integration& right) { return left.collaborationPriority() > right.collaborationPriority(); });
    auto noIntegrations = [&] {
        completion(std::nullopt, FileValidationFailureReason{FileValidationFailureReason::Plain::noIntegrations}.error());
    };
    if (candidates.empty())
        return noIntegrations();

    const auto* collaboration = input.lock && input.lock->collaboration() ? &*input.lock->collaboration() : nullptr;
    std::vector<Integration> ofSessionApp;
    if (collaboration)
        for (const auto& candidate : candidates)
            if (candidate.appId() == collaboration->appId)
                ofSessionApp.push_back(candidate);

    std::optional<Integration> proposed;
    if (collaboration && collaboration->integrationIds.size() == 1) {
        for (const auto& candidate : ofSessionApp)
            if (candidate.entryActionId() == collaboration->integrationIds.front()) {
                proposed = candidate;
                break;
            }
    } else if (collaboration) {
        proposed = defaultChoice(ofSessionApp, input.settings);
    } else {
        proposed = defaultChoice(candidates, input.settings);
    }
    if (!proposed && input.lock && ofSessionApp.empty())
        return noIntegrations();

    std::optional<Integration> associated;
    if (collaboration && !collaboration->integrationIds.empty())
        for (const auto& candidate : candidates)
            if (candidate.entryActionId() == collaboration->integrationIds.front()) {
                associated = candidate;
                break;
            }

    OpenFileRecordF output;
    static_cast<OpenFileRecordD&>(output) = input;
    output.integration = std::move(proposed);
    for (auto& candidate : candidates)
        output.integrations.push_back(IntegrationWrapperForCollaboration{std::move(candidate), input.lock, associated});
    output.lock = std::move(input.lock);
    completion(std::move(output), std::nullopt);
}
