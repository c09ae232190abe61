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
    std::shared_ptr<const FilterConfiguration> configuration, std::unique_ptr<JavaScriptWrapperProtocol> javaScriptWrapper)
{
    TRY(javaScriptWrapper->evaluateScript(kScriptResourceName, kScriptResourceExtension));
    javaScriptWrapper->evaluateScript(kItemSetup);
    javaScriptWrapper->evaluateScript(kSelectionSetup);
    return std::unique_ptr<IntegrationsFilter>(new IntegrationsFilter(std::move(configuration), std::move(javaScriptWrapper)));
}

IntegrationsFilter::IntegrationsFilter(std::shared_ptr<const FilterConfiguration> configuration,
                                       std::unique_ptr<JavaScriptWrapperProtocol> javaScriptWrapper)
    : m_configuration(std::move(configuration)), m_javaScriptWrapper(std::move(javaScriptWrapper))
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
            if (auto dictionary = result->dictionaryValue())
                answer = std::move(*dictionary);
        }
    }
    return IntegrationsCollection::fromJavaScriptRepresentation(answer);
}

Expected<IntegrationDefinitionsCollection> IntegrationsFilter::integrations() const
{
    return IntegrationDefinitionsCollection::fromJavaScriptRepresentation(m_configuration->definitions());
}

}  // namespace partnerkit
