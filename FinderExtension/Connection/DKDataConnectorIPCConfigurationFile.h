// The extension's ports file "ipcPorts.json": whether it exists, whether it changed since it was last
// read, and its parsed content. Only this user's local endpoints are accepted from it (ipc:// sockets in
// the private runtime folder, tcp://127.0.0.1), so a file written by someone else never sends the
// extension's calls elsewhere.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Thread: the one that drives the monitor (the main thread in the module).
class DKDataConnectorIPCConfigurationFile {
public:
    DKDataConnectorIPCConfigurationFile(std::filesystem::path path, std::filesystem::path runtimeFolder);

    bool exists() const;
    // The parsed object, or none (missing, unreadable or not JSON). The modification date is recorded
    // after every read that found bytes, so a file that does not parse is read again only once it changes.
    std::optional<nlohmann::json> content();
    // True before the first read; false when the date cannot be read; else whether the file is newer.
    bool wasModified() const;
    std::optional<timespec> currentModificationDate() const;

    // "tcp://127.0.0.1:<port>" or "ipc://<socket directly in runtimeFolder>".
    static bool isLocalEndpoint(const std::string& endpoint, const std::filesystem::path& runtimeFolder);

    const std::filesystem::path& path() const { return m_path; }
    const std::filesystem::path& runtimeFolder() const { return m_runtimeFolder; }

private:
    const std::filesystem::path m_path;
    const std::filesystem::path m_runtimeFolder;
    std::optional<timespec> m_modificationDate;
};
