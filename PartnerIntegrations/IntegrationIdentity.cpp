#include "PartnerIntegrations/IntegrationIdentity.h"

namespace partnerkit {

std::string uniqueIdentifier(const Integration& integration)
{
    if (integration.appId() == "mswopibeta")
        return "appId" + integration.appId() + "name" + integration.name().value_or("");
    return integration.appId();
}

std::optional<std::int64_t> fileSizeLimit(const Integration& integration)
{
    const auto& limitations = integration.limitationsHit();
    if (!limitations || limitations->empty())
        return std::nullopt;
    for (const auto& limitation : *limitations) {
        if (limitation.name != IntegrationLimitationName::sizeKB)
            continue;
        if (limitation.value.is_number_integer())
            return limitation.value.get<std::int64_t>();
        if (limitation.value.is_number())
            return static_cast<std::int64_t>(limitation.value.get<double>());
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace partnerkit
