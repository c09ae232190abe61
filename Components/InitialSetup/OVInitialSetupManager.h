// Applies the administrator's "initial_setup.config" once at start-up: each usable drive section becomes
// a pending drive, the proxy section the user's proxy preferences, the settings section the interface
// language; then the proxy password leaves the file and the file is moved aside, so the next start does
// not apply it again. A chosen language asks for a restart, only once the file is really gone.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Components/InitialSetup/OVInitialSetupData.h"

class DKDrivesService;

// The proxy preferences as the setup file gives them (the preferences store the password enciphered).
struct InitialSetupProxySettings {
    bool enabled = false;
    std::string address;
    std::string port;  // empty when the file's port is below 1 or not a number
    bool requiresAuthentication = false;
    std::string username;
    std::string password;
};

// Owner: the application shell, for the whole run (a later start-up step asks hasConfiguration again).
// Thread: the main thread; synchronous.
class OVInitialSetupManager {
public:
    struct Targets {
        std::function<void(const InitialSetupProxySettings&)> updateProxySettings;  // the user preferences
        std::function<void(const std::string& locale)> setLanguageWithLocale;       // the language settings
        std::function<void()> restartApplication;
    };

    // Reads "initial_setup.config" in the folder.
    explicit OVInitialSetupManager(std::filesystem::path folder);

    const OVInitialSetupData& data() const { return m_data; }
    bool hasConfiguration() const { return m_data.hasConfiguration(); }

    // Calls the handler with each drive record, in section order.
    void setupDrives(const std::function<void(const OVDriveSetupDataItem&)>& handler) const;
    void setupProxyPreferences(const std::function<void(const InitialSetupProxySettings&)>& updateProxySettings) const;
    void setupLanguagePreferences(const std::function<void(const std::string&)>& setLanguageWithLocale) const;
    // True when the file was moved aside (or, when it could not be moved, removed).
    bool backupConfigFile() const;

    // The whole start-up step: pending drives, proxy, language, password clean-up, backup, restart.
    void apply(DKDrivesService& drivesService, const Targets& targets) const;

    // "serverport" read as its leading integer; empty text below 1.
    static InitialSetupProxySettings proxySettings(const OVProxySetupDataItem& proxy);

private:
    // Set once in the constructor.
    const std::filesystem::path m_file;
    const std::filesystem::path m_backup;
    const OVInitialSetupData m_data;
};
