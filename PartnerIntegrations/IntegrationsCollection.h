// The four integration lists of a query's answer, and of the service's definitions. A list whose key is
// absent is empty; one integration that fails to decode fails the whole collection.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "PartnerIntegrations/Integration.h"

namespace partnerkit {

// Answer of the integrations script: "contextMenu", "newMenu", "moreMenu", "preview".
struct IntegrationsCollection {
    std::vector<Integration> contextMenu;
    std::vector<Integration> newMenu;
    std::vector<Integration> moreMenu;
    std::vector<Integration> preview;

    static Expected<IntegrationsCollection> fromJavaScriptRepresentation(const nlohmann::json& representation);
};

// Every integration defined for a domain: "context_menu", "link_preview", "more_menu", "new_menu".
struct IntegrationDefinitionsCollection {
    std::vector<Integration> contextMenu;
    std::vector<Integration> preview;
    std::vector<Integration> moreMenu;
    std::vector<Integration> newMenu;

    static Expected<IntegrationDefinitionsCollection> fromJavaScriptRepresentation(const nlohmann::json& representation);
};

using OVIIntegrationsCollection = IntegrationsCollection;
using OVIntegrationDefinitionsCollection = IntegrationDefinitionsCollection;

}  // namespace partnerkit
