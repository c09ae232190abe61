// The record of one connected drive (a user on a domain shown as one mounted volume) and its JSON object,
// which the application sends to the file-system daemon, the file-manager extension and the command-line
// tool.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/DriveHost.h"
#include "Platform/Error.h"

// The connection state shown for a drive.
enum class DriveStatus : int {
    disconnected = 0,
    connected = 1,
    hybridConnected = 2,
    hybridOffline = 3,
};
// "Disconnected", "Connected", "Hybrid Connected", "Hybrid Offline".
std::string toString(DriveStatus status);

// Shared by reference (std::shared_ptr<Drive>); not synchronized: its owner (the drives service)
// serializes changes to the mutable fields (mountStatus, connectedHost, cloudStartPath).
struct Drive {
    static constexpr const char* kErrorDomain = "com.orvane.drive.coding";

    std::string driveName;  // NFC when built with make()
    std::string driveUUID;
    std::string mountPoint;
    std::string offlinePath;
    std::string deviceID;
    bool mountStatus = false;
    std::optional<DriveHost> connectedHost;
    std::string cloudStartPath;
    std::string username;
    std::string domainURLString;
    std::string actualDomainURLString;
    std::optional<std::uint64_t> userId;

    // The only way to build a drive in code: the drive name is converted to its precomposed (NFC) form;
    // unmounted, without a host.
    static std::shared_ptr<Drive> make(std::string driveName, std::string driveUUID, std::string mountPoint,
                                       std::string offlinePath, std::string username, std::string domainURLString,
                                       std::string actualDomainURLString, std::string deviceID,
                                       std::string cloudStartPath, std::optional<std::uint64_t> userId);

    const std::string& driveID() const { return driveUUID; }
    const std::string& domainUrl() const { return domainURLString; }
    // The first non-empty "."-separated label of domainURLString (the whole text when there is none).
    std::string domain() const;
    std::string actualDomain() const;
    // The decimal user id when set, else the user name; "@"; domainURLString.
    std::string userAtDomain() const;
    DriveStatus status() const;

    // The JSON object of the drive (IPC form).
    Expected<nlohmann::json> encode() const;
    // Builds a drive from its JSON object; every key but "connectedHost" and "userId" is required with a
    // value of its kind. The drive name is taken unchanged.
    static Expected<std::shared_ptr<Drive>> decodeFrom(const nlohmann::json& json);
};

// The first non-empty "."-separated label of a domain text, or the text itself when it has none.
std::string domainLabel(const std::string& domainURLString);
