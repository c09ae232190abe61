// Offline-folders rows: the JSON form and equality by drive and subscription.
#include "Common/Models/OfflineFoldersEntry.h"

OfflineFoldersEntry::OfflineFoldersEntry(std::shared_ptr<const Drive> drive, SubscribedPath subscribedPath,
                                         std::int64_t size, OfflineFolderState state)
    : m_drive(std::move(drive))
    , m_subscribedPath(std::move(subscribedPath))
    , m_size(size)
    , m_state(state)
{
}

Expected<nlohmann::json> OfflineFoldersEntry::encode() const
{
    auto drive = TRY(m_drive->encode());
    return nlohmann::json{{"drive", std::move(drive)},
                          {"subscribedPath", m_subscribedPath.encode()},
                          {"size", m_size},
                          {"state", static_cast<int>(m_state)}};
}

Expected<OfflineFoldersEntry> OfflineFoldersEntry::decodeFrom(const nlohmann::json& json)
{
    auto fail = [](const std::string& message) {
        return makeUnexpected(Error::make(kErrorDomain, -1, "Cannot decode offline folders entry: " + message));
    };
    if (!json.is_object() || !json.contains("drive") || !json.contains("subscribedPath"))
        return fail("missing \"drive\" or \"subscribedPath\"");
    auto drive = TRY(Drive::decodeFrom(json.at("drive")));
    auto subscribedPath = TRY(SubscribedPath::decodeFrom(json.at("subscribedPath")));
    auto size = json.find("size");
    if (size == json.end() || !size->is_number_integer()
        || (size->is_number_unsigned() && size->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
        return fail("missing or non-integer \"size\"");
    auto state = json.find("state");
    std::optional<OfflineFolderState> known;
    if (state != json.end() && state->is_number_integer() && !(state->is_number_unsigned() && state->get<std::uint64_t>() > 3))
        known = offlineFolderStateFromInteger(state->get<std::int64_t>());
    if (!known)
        return fail("missing \"state\" or outside 0 to 3");
    return OfflineFoldersEntry(std::move(drive), std::move(subscribedPath), size->get<std::int64_t>(), *known);
}

bool OfflineFoldersEntry::operator==(const OfflineFoldersEntry& other) const
{
    return m_drive->driveID() == other.m_drive->driveID() && m_subscribedPath == other.m_subscribedPath;
}

std::size_t OfflineFoldersEntry::hash() const
{
    return std::hash<std::string>{}(m_drive->driveID()) ^ m_subscribedPath.hash();
}
