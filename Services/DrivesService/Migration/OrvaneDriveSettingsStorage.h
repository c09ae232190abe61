// The per-drive settings of an older installation: "settings.plist" in the private settings folder named
// "<user name>@<domain>" (S/Private/<key>), holding the base64 text of the UTF-8 JSON of one object with
// the drive's name, UUID, account and tokens. Older still, the same JSON sat in a keychain item whose
// account is the key and whose service is the domain; a read converts such an item to the file.
// The settings hold tokens: nothing here logs their content.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

class KeychainBackend;
class OrvaneDriveWorkingDirectory;

// Thread-safe: no state of its own beyond what is set at construction; each call works on the files.
class OrvaneDriveSettingsStorage {
public:
    static constexpr const char* kErrorDomain = "com.orvane.drive.settings.legacy";
    static constexpr const char* kSettingsFileName = "settings.plist";

    // keychain none: no keychain fallback. workingDirectory none: one over a new `DKFileManager`.
    explicit OrvaneDriveSettingsStorage(std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory = nullptr,
                                        std::shared_ptr<KeychainBackend> keychain = nullptr);

    // "<username>@<driveDomain>" of a legacy list entry; an error when either is missing or not text.
    static Expected<std::string> settingsKeyForDrive(const nlohmann::json& entry);

    // S/Private/<key>/settings.plist (the folder is created); none when the folder cannot be made.
    std::optional<std::filesystem::path> settingsFilePath(const std::string& key) const;
    Expected<nlohmann::json> loadSettingsForDrive(const nlohmann::json& entry) const;
    // The settings object of the key: the file, else the keychain item. A settings object without
    // "driveUUID" gets a fresh one, written back.
    Expected<nlohmann::json> loadSettings(const std::string& key) const;
    // settings none deletes the file.
    Status saveSettings(const std::optional<nlohmann::json>& settings, const std::string& key) const;
    // The keychain item of the key as settings, saved to the file (the item is deleted once saved).
    Expected<nlohmann::json> convertSettings(const std::string& key) const;
    Status removeSettings(const std::string& key) const;
    Status removeSettingsForDrive(const nlohmann::json& entry) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<const OrvaneDriveWorkingDirectory> m_workingDirectory;
    const std::shared_ptr<KeychainBackend> m_keychain;
};
