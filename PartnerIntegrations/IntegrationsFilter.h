// Answers which partner-integration actions apply to an item or a selection by calling the integrations
// script ("intergo-core.min.js" of the library's resources) in a script context of the filter's own.
// Keeps no answers: each query calls the script again.
#pragma once

#include <memory>
#include <vector>

#include "Common/Logger/Logger.h"
#include "PartnerIntegrations/FileSystemItem.h"
#include "PartnerIntegrations/FilterConfiguration.h"
#include "PartnerIntegrations/IntegrationsCollection.h"
#include "PartnerIntegrations/JavaScriptWrapperProtocol.h"

namespace partnerkit {

// Thread-safety: none; runs on the caller's thread, one call at a time per filter. Filters of different
// drives are independent.
class IntegrationsFilter {
public:
    // Evaluates the integrations script of the library's resources; noSuchScript or readingScriptFailure
    // when it cannot be had. A script that throws while evaluated still gives a filter.
    static Expected<std::unique_ptr<IntegrationsFilter>> create(std::shared_ptr<const FilterConfiguration> configuration);
    // `logger`: where answers of the wrong shape are reported (the shared logger when none is given).
    static Expected<std::unique_ptr<IntegrationsFilter>> create(std::shared_ptr<const FilterConfiguration> configuration,
                                                                std::unique_ptr<JavaScriptWrapperProtocol> javaScriptWrapper,
                                                                std::shared_ptr<Logger> logger = nullptr);

    Expected<IntegrationsCollection> integrationsForItem(const std::shared_ptr<const FileSystemItem>& item);
    Expected<IntegrationsCollection> integrationsForSelection(const std::vector<std::shared_ptr<const FileSystemItem>>& items);
    // Every defined integration, from the configuration's definitions (the script is not involved).
    Expected<IntegrationDefinitionsCollection> integrations() const;

    const std::shared_ptr<const FilterConfiguration>& configuration() const { return m_configuration; }

private:
    IntegrationsFilter(std::shared_ptr<const FilterConfiguration> configuration,
                       std::unique_ptr<JavaScriptWrapperProtocol> javaScriptWrapper, std::shared_ptr<Logger> logger);
    Expected<IntegrationsCollection> query(const char* global, JavaScriptArgument itemArgument);

    // Set once in the constructor.
    std::shared_ptr<const FilterConfiguration> m_configuration;
    std::unique_ptr<JavaScriptWrapperProtocol> m_javaScriptWrapper;
    std::shared_ptr<Logger> m_logger;
};

using OVIIntegrationsFilter = IntegrationsFilter;

}  // namespace partnerkit
