// Finds and reads the application's ports files and builds the tool's client proxy. Reading never fails:
// a configuration problem is kept in the proxy and reported when a command first connects, so the help
// works while the application is not running.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CLI/Comunication/OrvaneDriveClientProxy.h"
#include "Common/IPC/IPCLocations.h"

// Stateless apart from the locations it was given. Thread: the tool's main thread.
class OrvaneDriveClientBuilder {
public:
    static constexpr const char* kPortsFileName = "ipcPorts.json";
    // A reply may take as long as the application needs; the socket option holds milliseconds in an int.
    static constexpr std::chrono::milliseconds kCallTimeout = std::chrono::hours(24);

    // Installs the tool's logger backend on both loggers and sets the global level to debug.
    static void setupLogger();

    // arguments: the process arguments (logged with secrets masked).
    OrvaneDriveClientBuilder(IPCLocations locations, std::vector<std::string> arguments);

    // Logs "CLI started", reads the ports files in order and returns the proxy (never absent).
    std::shared_ptr<OrvaneDriveClientProxy> build() const;

    // Application-support copy first, unless the extension's copy is strictly newer.
    std::vector<std::filesystem::path> ipcConfigFilePaths() const;
    static std::string descriptionOfError(const Error& error);

private:
    // Set once in the constructor.
    const IPCLocations m_locations;
    const std::vector<std::string> m_arguments;
};
