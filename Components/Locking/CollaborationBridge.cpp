#include "Components/Locking/CollaborationBridge.h"

#include "Common/Models/DictionaryDecoder.h"
#include "Common/Models/DictionaryEncoder.h"
#include "Locking/LockingJsonReader.h"

CollaborationBridge CollaborationBridge::fromEngine(const locking::Collaboration& collaboration)
{
    return {collaboration.appId, collaboration.integrationIds};
}

locking::Collaboration CollaborationBridge::toEngine() const
{
    return {appId, integrationIds};
}

Expected<CollaborationBridge> CollaborationBridge::fromJson(const nlohmann::json& json)
{
    using locking::LockingDecodingError;
    CollaborationBridge bridge;
    bridge.appId = TRY(locking::LockingJsonReader::text(json, "appId"));
    auto ids = json.find("integrationIds");
    if (ids != json.end() && !ids->is_null()) {
        if (!ids->is_array())
            return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, "integrationIds"));
        for (const auto& id : *ids) {
            if (!id.is_string())
                return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, "integrationIds"));
            bridge.integrationIds.push_back(id.get<std::string>());
        }
    }
    if (bridge.integrationIds.empty())
        bridge.integrationIds.push_back(TRY(locking::LockingJsonReader::text(json, "integrationId")));
    return bridge;
}

nlohmann::json CollaborationBridge::toJson() const
{
    return {{"appId", appId}, {"integrationIds", integrationIds}};
}

Expected<CollaborationBridge> CollaborationBridge::decodeFromBase64(const std::string& text)
{
    auto bytes = DictionaryDecoder::bytesFromBase64(text);
    if (!bytes)
        return makeUnexpected(bytes.error());
    auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (json.is_discarded())
        return makeUnexpected(Error::make(locking::LockingDecodingError::kDomain, locking::LockingDecodingError::typeMismatch,
                                          "The collaboration is not valid JSON"));
    return fromJson(json);
}

std::string CollaborationBridge::base64() const
{
    std::string text = toJson().dump();
    return DictionaryEncoder::base64(std::vector<std::uint8_t>(text.begin(), text.end()));
}
