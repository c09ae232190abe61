// The administrator's "initial_setup.config", a configuration file (OVConfigData) read once at start-up
// into drive records (sections whose id begins with "drive"), one proxy record ("proxy...") and one
// settings record ("settings..."); sections of one kind fill their record in file order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/InitialSetup/OVConfigData.h"

// A drive to set up; also the configuration a pending drive is made from.
struct OVDriveSetupDataItem {
    std::optional<std::string> driveLabel;
    std::optional<std::string> userName;
    std::optional<std::string> userDomainUrl;
    std::optional<std::string> cloudStartPath;
    std::optional<std::string> setupAuthType;

    std::optional<std::string> username() const;   // none when missing or empty
    std::optional<std::string> domainUrl() const;  // none when missing or empty
    std::optional<std::string> userDomain() const;  // the domain's text before its first "."
    bool isAuthTypeSSO() const;                      // setupAuthType is "sso" in any letter case
    nlohmann::json description() const;
    void update(const OVConfigDataItem& item);
};

struct OVProxySetupDataItem {
    bool isProxyEnabled = false;
    bool isProxyAuthenticated = false;
    std::optional<std::string> proxyServer;
    std::optional<std::string> proxyServerPort;
    std::optional<std::string> proxyType;
    std::optional<std::string> proxyUserName;
    std::optional<std::string> proxyPassword;

    // In the preferences' vocabulary: "proxy", "pauthentication" (1 or 0), "serverip", "serverport",
    // "pproxytype", "pusername", "ppassword".
    nlohmann::json proxySettings() const;
    void update(const OVConfigDataItem& item);
};

struct OVSettingsSetupDataItem {
    std::optional<std::string> setLanguage;
    bool isAutoUpdateDisabled = false;
    void update(const OVConfigDataItem& item);
};

// Plain value, used on one thread.
struct OVInitialSetupData : OVConfigData {
    static constexpr const char* kFileName = "initial_setup.config";
    static constexpr const char* kBackupFileName = "initial_setup.config.backup";

    std::vector<OVDriveSetupDataItem> drivesData;  // by section id, ascending
    std::optional<OVProxySetupDataItem> proxyData;
    std::optional<OVSettingsSetupDataItem> settingsData;

    static OVInitialSetupData parseText(std::string text);
    // A missing or unreadable file, or text that is not UTF-8, gives the error and no records.
    static OVInitialSetupData readFile(const std::filesystem::path& path);

    bool hasDrivesConfiguration() const { return !error && !drivesData.empty(); }
    bool hasProxyConfiguration() const { return proxyData.has_value(); }
    bool hasSettingsConfiguration() const { return settingsData.has_value(); }
    bool hasConfiguration() const { return hasDrivesConfiguration() || hasProxyConfiguration(); }

private:
    // Fills the records from the sections.
    void fillRecords();
};

// Once the proxy has been applied, the password leaves the file and its backup: every "proxyPassword"
// line is removed (the file is rewritten atomically, mode 0600). A missing file is no failure.
Status removeProxyPasswordLines(const std::filesystem::path& path);
// Moves the file to its backup name (replacing an older backup). When the move fails the file is removed
// instead, so a file that cannot be moved aside is never applied again at the next start.
Status backupInitialSetupFile(const std::filesystem::path& file, const std::filesystem::path& backup);
