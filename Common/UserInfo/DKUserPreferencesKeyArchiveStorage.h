// The application's preferences file: "preferences.plist" in the support folder, a keyed archive whose
// root object is an array holding exactly one element, the preferences dictionary. It is read with an
// allow-list of plain values only (dictionaries, arrays, texts, numbers, booleans, data), so a hostile
// file cannot make the reader build anything else, and written atomically (temporary file, then rename).
#pragma once

#include <filesystem>
#include <memory>

#include "Common/DataStorage/DKKeyedArchivingProtocol.h"
#include "Common/UserInfo/DKUserPreferencesStorage.h"

// Thread-safe: all methods (the archiving is; callers that read, change and write serialize themselves,
// as DKUserPreferences does under its lock).
class DKUserPreferencesKeyArchiveStorage final : public DKUserPreferencesStorage {
public:
    static constexpr const char* kErrorDomain = "com.orvane-fs.user-preferences";

    // path: the preferences file (OrvaneDriveWorkingDirectory::preferencesPath()); a null archiving means
    // DKKeyedArchiving.
    DKUserPreferencesKeyArchiveStorage(std::filesystem::path path, std::shared_ptr<DKKeyedArchivingProtocol> archiving = nullptr);

    // The dictionary, or the archiver's error; an empty array is -1 "Empty array in preferences"; a root
    // that is not an array, a first element that is not a dictionary, or a value other than the allowed
    // plain ones is -1 too.
    Expected<nlohmann::json> read() const override;
    Status write(const nlohmann::json& preferences) override;

    const std::filesystem::path& path() const { return m_path; }

private:
    // Set once in the constructor.
    const std::filesystem::path m_path;
    const std::shared_ptr<DKKeyedArchivingProtocol> m_archiving;
};
