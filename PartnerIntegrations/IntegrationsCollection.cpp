#include "PartnerIntegrations/IntegrationsCollection.h"

namespace partnerkit {

Expected<IntegrationsCollection> IntegrationsCollection::fromJavaScriptRepresentation(const nlohmann::json& representation)
{
    IntegrationsCollection collection;
    collection.contextMenu = TRY(decodeIntegrationList(representation, "contextMenu"));
    collection.newMenu = TRY(decodeIntegrationList(representation, "newMenu"));
    collection.moreMenu = TRY(decodeIntegrationList(representation, "moreMenu"));
    collection.preview = TRY(decodeIntegrationList(representation, "preview"));
    return collection;
}

Expected<IntegrationDefinitionsCollection> IntegrationDefinitionsCollection::fromJavaScriptRepresentation(
    const nlohmann::json& representation)
{
    IntegrationDefinitionsCollection collection;
    collection.contextMenu = TRY(decodeIntegrationList(representation, "context_menu"));
    collection.preview = TRY(decodeIntegrationList(representation, "link_preview"));
    collection.moreMenu = TRY(decodeIntegrationList(representation, "more_menu"));
    collection.newMenu = TRY(decodeIntegrationList(representation, "new_menu"));
    return collection;
}

}  // namespace partnerkit
