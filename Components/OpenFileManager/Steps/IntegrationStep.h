// Finds the partner integrations that can co-edit the document (open actions marked for co-editing),
// orders them by priority, proposes one (the lock's session first, then the default, the preferred or a
// single one) and adds them to the record.
#pragma once

#include <memory>

#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/Step.h"

// Completes inside perform() on the caller's thread.
class IntegrationStep final : public WeaklyPerformedStep<IntegrationStep, OpenFileRecordE, OpenFileRecordF> {
public:
    explicit IntegrationStep(std::shared_ptr<CollaborationIntegrationsProvider> integrationsProvider);
    // Fails with noIntegrations.
    void run(OpenFileRecordE input, Completion completion);

    // The first marked default, else the preferred one, else the only one.
    static std::optional<partnerkit::Integration> defaultChoice(const std::vector<partnerkit::Integration>& candidates,
                                                                const CollaborationSettings& settings);

private:
    // Set once in the constructor.
    const std::shared_ptr<CollaborationIntegrationsProvider> m_integrationsProvider;
};
