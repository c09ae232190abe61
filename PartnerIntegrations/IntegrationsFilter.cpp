#include "PartnerIntegrations/IntegrationsFilter.h"

#include "PartnerIntegrations/JavaScriptWrapper.h"

namespace partnerkit {

namespace {
constexpr const char* kScriptResourceName = "intergo-core.min";
constexpr const char* kScriptResourceExtension = "js";
constexpr const char* kItemSetup = "var integrationsForItem = IntergoCore.getIntegrationsForItem";
constexpr const char* kSelectionSetup = "var integrationsForSelection = IntergoCore.getIntegrationsForSelection";
constexpr const char* kItemGlobal = "integrationsForItem";
constexpr const char* kSelectionGlobal = "integrationsForSelection";
}

Expected<std::unique_ptr<IntegrationsFilter>> IntegrationsFilter::create(std::shared_ptr<const FilterConfiguration> configuration)
{
    return create(std::move(configuration), std::make_unique<JavaScriptWrapper>());
}

Expected<std::unique_ptr<IntegrationsFilter>> IntegrationsFilter::create(
    std::shared_ptr<const FilterConfiguration> configuration, std::unique_ptr<JavaScriptWrapperProtocol> javaScriptWrapper,
    std::shared_ptr<Logger> logger)
{
    TRY(javaScriptWrapper->evaluateScript(kScriptResourceName, kScriptResourceExtension));
    javaScriptWrapper->evaluateScript(kItemSetup);
    javaScriptWrapper->evaluateScript(kSelectionSetup);
    return std::unique_ptr<IntegrationsFilter>(new IntegrationsFilter(std::move(configuration), std::move(javaScriptWrapper),
                                                                     logger ? std::move(logger) : Logger::sharedLogger()));
}

IntegrationsFilter::IntegrationsFilter(std::shared_ptr<const FilterConfiguration> configuration,
                                       std::unique_ptr<JavaScriptWrapperProtocol> javaScriptWrapper,
                                       std::shared_ptr<Logger> logger)
    : m_configuration(std::move(configuration)), m_javaScriptWrapper(std::move(javaScriptWrapper)), m_logger(std::move(logger))
{
}

Expected<IntegrationsCollection> IntegrationsFilter::integrationsForItem(const std::shared_ptr<const FileSystemItem>& item)
{
    return query(kItemGlobal, JavaScriptArgument::object(item));
}

Expected<IntegrationsCollection> IntegrationsFilter::integrationsForSelection(
    const std::vector<std::shared_ptr<const FileSystemItem>>& items)
{
    JavaScriptArgument::Array elements;
    elements.reserve(items.size());
    for (const auto& item : items)
        elements.push_back(JavaScriptArgument::object(item));
    return query(kSelectionGlobal, JavaScriptArgument::array(std::move(elements)));
}

Expected<IntegrationsCollection> IntegrationsFilter::query(const char* global, JavaScriptArgument itemArgument)
{
    nlohmann::json answer = nlohmann::json::object();
    if (auto function = m_javaScriptWrapper->javaScriptValue(global)) {
        auto result = TRY(function->execute({JavaScriptArgument::object(m_configuration), std::move(itemArgument)}));
        if (result) {
            if (auto dictionary = result->dictionaryValue()) {
                answer = std::move(*dictionary);
            } else if (!result->isUndefined()) {
                // Undefined is what a script exception leaves; the exception hook has reported that one.
                m_logger->warning("Integrations script answered something that is not an object",
                                  {{"function", global}});
            }
        }
    }
    return IntegrationsCollection::fromJavaScriptRepresentation(answer);
}

Expected<IntegrationDefinitionsCollection> IntegrationsFilter::integrations() const
{
    const auto& definitions = m_configuration->definitions();
    if (!definitions.is_object())
        m_logger->warning("Integration definitions are not an object", {{"type", definitions.type_name()}});
    return IntegrationDefinitionsCollection::fromJavaScriptRepresentation(definitions);
}

}  // namespace partnerkit
