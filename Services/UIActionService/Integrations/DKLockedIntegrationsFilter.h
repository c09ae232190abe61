// A drive's partner-integrations filter with the lock its script context needs: the filter runs one
// query at a time, and the drives of one user on one domain share it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "PartnerIntegrations/IntegrationsFilter.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the UI-action service's filter map (std::shared_ptr, shared by drives). Thread-safe: all methods;
// m_mutex guards the filter and is a leaf lock (the script calls nothing of the application).
class DKLockedIntegrationsFilter {
public:
    explicit DKLockedIntegrationsFilter(std::unique_ptr<partnerkit::IntegrationsFilter> filter) : m_filter(std::move(filter)) {}

    Expected<partnerkit::IntegrationsCollection> integrationsForItem(
        const std::shared_ptr<const partnerkit::FileSystemItem>& item)
    {
        MutexLock lock(m_mutex);
        return m_filter->integrationsForItem(item);
    }
    Expected<partnerkit::IntegrationsCollection> integrationsForSelection(
        const std::vector<std::shared_ptr<const partnerkit::FileSystemItem>>& items)
    {
        MutexLock lock(m_mutex);
        return m_filter->integrationsForSelection(items);
    }
    Expected<partnerkit::IntegrationDefinitionsCollection> integrations() const
    {
        MutexLock lock(m_mutex);
        return m_filter->integrations();
    }

private:
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    const std::unique_ptr<partnerkit::IntegrationsFilter> m_filter GUARDED_BY(m_mutex);
};
