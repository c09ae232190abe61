/*
 * Decodes one JSON event into its optional members and stops at the first member of a wrong type,
 * so a caller gets either a whole event or an error.
 */
#include "FileSystem/Events/RedEvent.h"

namespace {

// Leaves the field empty for an absent or null member, so {"action": null} and {} decode alike.
Status readText(const nlohmann::json& object, const char* key, std::optional<std::string>& field)
{
    auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return {};
    if (!member->is_string())
        return std::unexpected(Error::make(RedEvent::kErrorDomain, 1, std::string("\"") + key + "\" is not a string"));
    field = member->get<std::string>();
    return {};
}

}  // namespace

Expected<RedEvent> RedEvent::decodeFrom(const nlohmann::json& object)
{
    if (!object.is_object())
        return std::unexpected(Error::make(kErrorDomain, 2, "the event is not an object"));
    RedEvent event;
    for (auto [key, field] : {std::pair{"action", &event.action}, std::pair{"actionSource", &event.actionSource},
                              std::pair{"syncClientId", &event.syncClientId},
                              std::pair{"targetFilePath", &event.targetFilePath}})
        if (auto read = readText(object, key, *field); !read)
            return std::unexpected(read.error());
    auto userId = object.find("userId");
    if (userId != object.end() && !userId->is_null()) {
        // The parser stores 7 as unsigned, but a value built from a C++ int is signed; both pass
        // unless negative, while -1 and 1.5 fail.
        if (!userId->is_number_unsigned() && !(userId->is_number_integer() && userId->get<std::int64_t>() >= 0))
            return std::unexpected(Error::make(kErrorDomain, 1, "\"userId\" is not an unsigned integer"));
        event.userId = userId->get<std::uint64_t>();
    }
    return event;
}
