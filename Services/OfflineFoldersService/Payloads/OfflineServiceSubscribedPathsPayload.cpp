// Decoding of the engine's subscribed paths into SubscribedPath values.
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSubscribedPathsPayload.h"

#include "Services/OfflineFoldersService/Payloads/OfflinePayloadDecoding.h"

// Builds the list of subscribed paths in one pass over the JSON object, whose keys are the paths.
// payloadFromParams has decodeFrom check each entry, then maps the entry's state bits to a status
// through statusOfState. The first bad entry's error is passed straight up, so a caller gets the
// full list or none of it.
Expected<PathDetails> PathDetails::decodeFrom(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(OfflinePayloadDecoding::error("subscribed_paths", "an entry must be an object"));
    auto state = json.find("state");
    if (state == json.end() || state->is_null())
        return makeUnexpected(OfflinePayloadDecoding::error("state", "missing"));
    PathDetails details;
    details.state = TRY(OfflinePayloadDecoding::integer(*state, "state"));
    auto excluded = json.find("excluded_paths");
    if (excluded != json.end() && !excluded->is_null()) {
        if (!excluded->is_array())
            return makeUnexpected(OfflinePayloadDecoding::error("excluded_paths", "not an array"));
        // Filled only for a real array: [] gives a present but empty list, while a missing or null
        // member leaves none.
        std::vector<std::string> paths;
        for (const auto& path : *excluded) {
            if (!path.is_string())
                return makeUnexpected(OfflinePayloadDecoding::error("excluded_paths", "an entry is not a text"));
            paths.push_back(path.get<std::string>());
        }
        details.excludedPaths = std::move(paths);
    }
    return details;
}

// Keeps the difference between no list and an empty one: the latter is written as [].
nlohmann::json PathDetails::encode() const
{
    nlohmann::json json = {{"state", state}};
    if (excludedPaths)
        json["excluded_paths"] = *excludedPaths;
    return json;
}

// Several bits can be set at once, so the order of the tests decides: 0x12 is unsubscribing, 0x8
// alone is pending because 0x2 is missing, 0xE is removed, 0x6 stashed and 0x2 synced. Other bits
// are ignored, and the status excluded is never returned.
SubscribedPathStatus OfflineServiceSubscribedPathsPayload::statusOfState(std::int64_t state)
{
    if (state & 0x10)
        return SubscribedPathStatus::unsubscribing;
    if (!(state & 0x2))
        return SubscribedPathStatus::pending;
    if (state & 0x8)
        return SubscribedPathStatus::removed;
    if (state & 0x4)
        return SubscribedPathStatus::stashed;
    return SubscribedPathStatus::synced;
}

Expected<OfflineServiceSubscribedPathsPayload> OfflineServiceSubscribedPathsPayload::payloadFromParams(
    const nlohmann::json& params)
{
    OfflineServiceSubscribedPathsPayload payload;
    if (!params.is_object())
        return makeUnexpected(OfflinePayloadDecoding::error("subscribed_paths", "the payload must be an object"));
    // An object without this member is valid and gives no paths; only a present value of the wrong
    // type fails.
    auto found = params.find("subscribed_paths");
    if (found == params.end() || found->is_null())
        return payload;
    if (!found->is_object())
        return makeUnexpected(OfflinePayloadDecoding::error("subscribed_paths", "not an object"));
    for (const auto& [path, value] : found->items()) {
        auto details = TRY(PathDetails::decodeFrom(value));
        // Here a missing exclusion list and an empty one become the same empty vector.
        payload.m_paths.emplace_back(path, statusOfState(details.state),
                                     details.excludedPaths.value_or(std::vector<std::string>{}));
    }
    return payload;
}
