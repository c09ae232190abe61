// The advanced window's texts (table "Advanced"): title, tab titles, the connection-details page's labels,
// columns, statuses, tooltips, menu items and confirmation, and the connected-folders page's placeholder,
// row tooltip and menu. Plain texts are looked up once per process; formatted ones on each use.
#pragma once

#include <cstdint>
#include <string>

// Stateless. Thread-safe: all methods.
class AdvancedStrings {
public:
    static constexpr const char* kTable = "Advanced";

    static const std::string& title();               // "Advanced"
    static const std::string& connectionDetails();   // "Connection Details"
    static const std::string& connectedFolders();    // "Connected Folders"
    static const std::string& info();                // "All active hosts for you"
    static const std::string& refreshAll();          // "Refresh All"
    static std::string updated(const std::string& relativeTime);  // "Updated: <time>"
    static const std::string& updating();            // "Updating hosts..."
    static const std::string& noNetwork();           // "No network connection"
    static const std::string& hostnameColumn();
    static const std::string& statusColumn();
    static const std::string& latencyColumn();
    static std::string milliseconds(std::int64_t value);  // "<n> ms"
    static const std::string& notApplicable();        // "N/A"
    // The status text of a host status (HostEntry::Status); "N/A" for an unknown value.
    static const std::string& hostStatus(std::int64_t status);
    static const std::string& connecting();
    static const std::string& connected();
    static const std::string& connectFailed();       // "Unable to connect to host"
    static const std::string& noConnection();        // "No connection"
    static const std::string& refreshFailed();       // "Failed to refresh"
    static const std::string& copied();              // "Host URL copied to clipboard"
    static const std::string& unhealthyTooltip();
    static const std::string& unreachableTooltip();
    static const std::string& unsupportedTooltipTitle();
    static std::string unsupportedTooltipDescription(const std::string& version);
    static const std::string& connectAction();       // "Connect"
    static const std::string& copyHostname();        // "Copy host URL"
    static const std::string& confirmConnectTitle();
    static const std::string& confirmConnectMessage();
    static const std::string& confirmConnectOption();
    static const std::string& noConnectedFolders();  // "No connected folders to show"
    static std::string connectionBetween(const std::string& localPath, const std::string& cloudPath);
    static const std::string& openLocalFolder();
    static const std::string& openCloudFolder();
    static const std::string& disconnect();
    static const std::string& chooseLocalFolder();   // the title of the local folder's dialog before the picker
};
