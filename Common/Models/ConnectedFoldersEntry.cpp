/*
 * Joins a drive, one connected folder and a size into a row that can be compared, hashed and
 * turned into JSON and back. Equality and hash use the same two parts and must change together.
 * Both JSON directions leave the drive and the folder to their own types and return the first
 * error met.
 */
#include "Common/Models/ConnectedFoldersEntry.h"

// The drive must not be null, because equality, hashing and encoding dereference it without a
// check.
ConnectedFoldersEntry::ConnectedFoldersEntry(std::shared_ptr<const Drive> drive, ConnectedFolder connectedFolder, std::int64_t size)
    : m_drive(std::move(drive)), m_connectedFolder(std::move(connectedFolder)), m_size(size)
{
}

bool ConnectedFoldersEntry::operator==(const ConnectedFoldersEntry& other) const
{
    return m_drive->driveUUID == other.m_drive->driveUUID && m_connectedFolder == other.m_connectedFolder;
}

std::size_t ConnectedFoldersEntry::hash() const
{
    // ConnectedFolder's hash already joins both paths' lower-cased hashes.
    return std::hash<std::string>()(m_drive->driveUUID) ^ m_connectedFolder.hash();
}

Expected<nlohmann::json> ConnectedFoldersEntry::encode() const
{
    auto drive = m_drive->encode();
    if (!drive)
        return makeUnexpected(drive.error());
    return nlohmann::json{{"drive", *drive}, {"connectedFolder", m_connectedFolder.encode()}, {"size", m_size}};
}

Expected<ConnectedFoldersEntry> ConnectedFoldersEntry::decodeFrom(const nlohmann::json& json)
{
    // The order matters: at() throws on a missing key, so it runs only after contains(). A size of
    // 5 passes, while 5.0 is refused.
    if (!json.is_object() || !json.contains("drive") || !json.contains("connectedFolder") || !json.contains("size") ||
        !json.at("size").is_number_integer())
        return makeUnexpected(Error::make(kErrorDomain, 1, "A connected-folders entry needs its drive, folder and size"));
    auto drive = Drive::decodeFrom(json.at("drive"));
    if (!drive)
        return makeUnexpected(drive.error());
    auto folder = ConnectedFolder::decodeFrom(json.at("connectedFolder"));
    if (!folder)
        return makeUnexpected(folder.error());
    return ConnectedFoldersEntry(std::move(*drive), std::move(*folder), json.at("size").get<std::int64_t>());
}
