// A local folder kept in step both ways with a cloud folder of a drive. Shared by the application and the
// file-manager extension, which exchange it in its dictionary form {"localPath", "cloudPath"} over IPC.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// A value, fixed after construction; holds no lock.
class ConnectedFolder {
public:
    static constexpr const char* kErrorDomain = "com.orvane.connectedFolder.coding";

    // Normalises both paths, each on its own (SubscribedPath::normalizedPath).
    ConnectedFolder(std::string localPath, std::string cloudPath);
    // From the dictionary form: a key missing or not a text gives "".
    static ConnectedFolder connectedFolderWithDictionary(const nlohmann::json& dictionary);

    const std::string& localPath() const { return m_localPath; }
    const std::string& cloudPath() const { return m_cloudPath; }

    nlohmann::json toDictionary() const;
    nlohmann::json encode() const { return toDictionary(); }
    // Both keys required; the values are stored as they stand.
    static Expected<ConnectedFolder> decodeFrom(const nlohmann::json& json);

    // Equal when both local paths and both cloud paths are equal ignoring case.
    bool operator==(const ConnectedFolder& other) const;
    std::size_t hash() const;

private:
    struct Stored {};
    ConnectedFolder(Stored, std::string localPath, std::string cloudPath);

    std::string m_localPath;
    std::string m_cloudPath;
};

template <>
struct std::hash<ConnectedFolder> {
    std::size_t operator()(const ConnectedFolder& folder) const noexcept { return folder.hash(); }
};
