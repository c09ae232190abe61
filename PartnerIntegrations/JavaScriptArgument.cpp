#include "PartnerIntegrations/JavaScriptArgument.h"

namespace partnerkit {

Expected<nlohmann::json> JavaScriptArgument::value() const
{
    return std::visit(
        [](const auto& payload) -> Expected<nlohmann::json> {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, std::shared_ptr<const JavaScriptEncodable>>) {
                if (!payload)
                    return nlohmann::json(nullptr);
                return payload->javaScriptRepresentation();
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const Array>>) {
                auto list = nlohmann::json::array();
                for (const auto& element : *payload)
                {
                    auto value = TRY(element.value());
                    list.push_back(std::move(value));
                }
                return list;
            } else {
                return nlohmann::json(payload);
            }
        },
        m_payload);
}

}  // namespace partnerkit
