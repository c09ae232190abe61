// The metadata record of one cloud file: path, group and entry ids, size, modification time and, for a
// file taken over from the older upload queue, the local path of its pending version copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct OrvaneDriveFile {
    std::optional<std::string> m_path;
    std::optional<std::string> m_groupID;
    std::optional<std::string> m_entryID;
    std::optional<std::int64_t> m_size;
    std::optional<double> m_modifiedDate;  // seconds since 1970
    std::optional<std::string> m_currentVersion;

    // The version copy's path with the older application-support folder name moved to the current one.
    std::optional<std::string> currentVersion() const
    {
        if (!m_currentVersion || m_currentVersion->empty())
            return m_currentVersion;
        static constexpr std::string_view kOld = "Library/Application Support/Orvane Drive";
        static constexpr std::string_view kNew = "Library/Application Support/OrvaneConnect";
        std::string value = *m_currentVersion;
        for (auto at = value.find(kOld); at != std::string::npos; at = value.find(kOld, at + kNew.size()))
            value.replace(at, kOld.size(), kNew);
        return value;
    }

    bool operator==(const OrvaneDriveFile&) const = default;
};
