/*
 * Reads an origin from JSON, testing both keys and their kinds before get(), so that a wrong shape
 * gives an Error instead of an exception.
 */
#include "Components/Recents/TransferOrigin.h"

Expected<TransferOrigin> TransferOrigin::decodeFrom(const nlohmann::json& json)
{
    if (!json.is_object() || !json.contains("isOnline") || !json["isOnline"].is_boolean() ||
        !json.contains("locationId") || !json["locationId"].is_number_integer())
        return makeUnexpected(Error::make("com.orvane.recents.coding", 1, "The origin lacks isOnline or locationId."));
    return TransferOrigin{json["isOnline"].get<bool>(), json["locationId"].get<std::int64_t>()};
}
