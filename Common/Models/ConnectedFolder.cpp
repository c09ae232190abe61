// Connected folders: normalisation, the dictionary form, equality ignoring case.
#include "Common/Models/ConnectedFolder.h"

#include "Common/Models/SubscribedPath.h"
#include "Common/Unicode/Unicode.h"

namespace {
// Never fails on the shape of the input: a value that is no object, a missing key and a value of
// another type all give "".
std::string textOf(const nlohmann::json& dictionary, const char* key)
{
    if (!dictionary.is_object())
        return {};
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->is_string() ? found->get<std::string>() : std::string();
}
}

ConnectedFolder::ConnectedFolder(std::string localPath, std::string cloudPath)
    : m_localPath(SubscribedPath::normalizedPath(localPath))
    , m_cloudPath(SubscribedPath::normalizedPath(cloudPath))
{
}

// The tag selects this overload, which skips normalisation, so a decoded folder holds exactly the
// texts it was given.
ConnectedFolder::ConnectedFolder(Stored, std::string localPath, std::string cloudPath)
    : m_localPath(std::move(localPath))
    , m_cloudPath(std::move(cloudPath))
{
}

// Uses the normalising constructor, so unlike decodeFrom it changes the paths it reads and
// replaces bad input instead of refusing it.
ConnectedFolder ConnectedFolder::connectedFolderWithDictionary(const nlohmann::json& dictionary)
{
    return ConnectedFolder(textOf(dictionary, "localPath"), textOf(dictionary, "cloudPath"));
}

nlohmann::json ConnectedFolder::toDictionary() const
{
    return {{"localPath", m_localPath}, {"cloudPath", m_cloudPath}};
}

Expected<ConnectedFolder> ConnectedFolder::decodeFrom(const nlohmann::json& json)
{
    auto local = json.is_object() ? json.find("localPath") : json.end();
    auto cloud = json.is_object() ? json.find("cloudPath") : json.end();
    // The object test comes first, so for any other kind of value the two iterators are never
    // dereferenced.
    if (!json.is_object() || local == json.end() || !local->is_string() || cloud == json.end() || !cloud->is_string())
        return makeUnexpected(Error::make(kErrorDomain, -1,
                                          "Cannot decode connected folder: \"localPath\" and \"cloudPath\" must be texts"));
    return ConnectedFolder(Stored{}, local->get<std::string>(), cloud->get<std::string>());
}

bool ConnectedFolder::operator==(const ConnectedFolder& other) const
{
    return Unicode::lowercasedPrecomposed(m_localPath) == Unicode::lowercasedPrecomposed(other.m_localPath)
        && Unicode::lowercasedPrecomposed(m_cloudPath) == Unicode::lowercasedPrecomposed(other.m_cloudPath);
}

// Hashes the same folded texts that equality compares, so "/Docs" and "/docs" land in one bucket;
// change both methods together. Swapping the local and cloud paths gives the same hash, which
// costs only a collision, since equality still tells them apart.
std::size_t ConnectedFolder::hash() const
{
    std::hash<std::string> hasher;
    return hasher(Unicode::lowercasedPrecomposed(m_localPath)) ^ hasher(Unicode::lowercasedPrecomposed(m_cloudPath));
}
