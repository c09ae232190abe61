// The drives page's texts (table "Drives"): title, button, status column, context menu, confirmations,
// the forced-eject alert and the alerts of the drive operations. Each text is looked up once per process;
// texts with arguments are looked up once and formatted on each call, arguments in the order given.
#pragma once

#include <cstdint>
#include <string>

// Stateless. Thread-safe: all methods.
class DrivesStrings {
public:
    static constexpr const char* kTable = "Drives";

    static const std::string& title();            // "Manage Drives"
    static const std::string& navigationTitle();  // "Drives"
    static const std::string& addDrive();

    static const std::string& statusDisconnected();
    static const std::string& statusConnected();
    static const std::string& statusVortiqConnected();
    static const std::string& statusVortiqOffline();
    static const std::string& statusConnecting();
    static const std::string& statusDisconnecting();
    static std::string statusVortiqConnectedTooltip(const std::string& hostName);
    static std::string statusVortiqOfflineTooltip(const std::string& hostName);

    static const std::string& contextMenuOpen();
    static const std::string& contextMenuConfigure();
    static const std::string& contextMenuDisconnect();
    static const std::string& contextMenuConnect();
    static const std::string& contextMenuRemove();
    static const std::string& contextMenuAdvanced();

    static const std::string& removeTitle();
    static const std::string& removeMessage();
    static std::string removeConnectedMessage(const std::string& driveName);
    static std::string removeUploadsMessage(std::int64_t unsyncedFiles, const std::string& driveName);
    static const std::string& disconnectTitle();
    static std::string disconnectMessage(std::int64_t unsyncedFiles, const std::string& driveName);
    static const std::string& configureTitle();
    static const std::string& configureMessage();

    static std::string forceEjectMessage(const std::string& driveName);
    static const std::string& forceEjectInfo();
    static const std::string& forceEjectButton();

    static const std::string& syncDisabledError();       // "Enable sync to remove a drive"
    static const std::string& addDriveSyncDisabledError();  // table "Login": "Enable sync to add a drive"
    static const std::string& noDrivesAdded();              // table "Widget": the empty list's line
};
