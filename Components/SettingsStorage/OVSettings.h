// The application settings kept outside the user preferences, in "app_settings.json" in the "data" folder
// of the working directory: today the version of the application that ran before ("previousApplicationVersion"),
// used to notice an update. One shared store per process owns the file.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

class OVSettingsStorage;

// Thread-safe: all methods (m_mutex guards the version; storing runs on the storage's queue).
class OVSettings : public std::enable_shared_from_this<OVSettings> {
public:
    // Settings without a version, stored through `storage` (the shared storage when null). Made with
    // std::make_shared, so the storage can remember the very object it stored.
    explicit OVSettings(OVSettingsStorage* storage = nullptr);

    std::optional<std::string> previousApplicationVersion() const;
    // Sets the version and stores the settings at once (waiting for the write).
    void setPreviousApplicationVersion(std::optional<std::string> version);
    // Writes the settings to "app_settings.json", waiting until the write is done.
    void store();

    // {} or {"previousApplicationVersion": text}; reading ignores other members and fails on anything
    // but an object whose version, when present, is a text.
    nlohmann::json toJson() const;
    static std::optional<std::string> versionFromJson(const nlohmann::json& json, bool& valid);

private:
    friend class OVSettingsStorage;

    // Set once in the constructor (must outlive the settings; the shared storage lives for the process).
    OVSettingsStorage* const m_storage;
    mutable Mutex m_mutex;
    std::optional<std::string> m_previousApplicationVersion GUARDED_BY(m_mutex);
};

// Thread-safe: all methods run synchronously on serialQueue ("com.orvane.settings.storage") and must not
// be called from a task on it.
class OVSettingsStorage {
public:
    static constexpr const char* kFileName = "app_settings.json";

    // The process's storage over the working directory's "data" folder, made once.
    static OVSettingsStorage& sharedInstance();
    // A storage over `settingsURL` (tests; the folder is created when missing).
    explicit OVSettingsStorage(std::filesystem::path settingsURL);

    // The settings last loaded or stored; else the file's (remembered when it decodes); else new
    // settings without a version (not remembered; a file that does not decode logs "Cannot decode
    // application settings"). Never null.
    std::shared_ptr<OVSettings> load();
    // Writes the settings (temporary file, then rename) and remembers them; a failure logs "Cannot read
    // application settings" and leaves the file as it was.
    void store(const std::shared_ptr<OVSettings>& settings);

    const std::filesystem::path& settingsURL() const { return m_settingsURL; }

private:
    // Set once in the constructor.
    const std::filesystem::path m_settingsURL;
    const DispatchQueuePtr m_serialQueue;
    // Only used on m_serialQueue.
    std::shared_ptr<OVSettings> m_lastLoadedSettings;
};
