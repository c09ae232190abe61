// The services of the windows that come to life only after the main user interface: the partner
// integrations of a drive, which the configure-drive dialog's co-editing options offer. The application
// makes the record empty, puts it into the drives record, and sets the integrations once their service
// is set up; a screen reads them when it is built and accepts none.
#pragma once

#include <utility>

#include "Components/Preferences/CollaborationPreferencesViewModel.h"

// Main queue only. Shared by the records that carry it.
class LazyUIDependencies {
public:
    using IntegrationsProvider = CollaborationPreferencesViewModel::IntegrationsForDrive;

    LazyUIDependencies() = default;

    // The drive's partner integrations; empty until set.
    const IntegrationsProvider& integrationsProvider() const { return m_integrationsProvider; }
    void setIntegrationsProvider(IntegrationsProvider provider) { m_integrationsProvider = std::move(provider); }

private:
    // Main queue only.
    IntegrationsProvider m_integrationsProvider;
};
