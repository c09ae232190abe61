// Reading, converting and deleting the legacy per-drive settings.
#include "Services/DrivesService/Migration/OrvaneDriveSettingsStorage.h"

#include <system_error>
#include <utility>

#include "Common/FileManager/DKFileManager.h"
#include "Common/Logger/Logger.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/Authentication/Keychain/KeychainStore.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Text/Base64.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

Error settingsError(int code, std::string message)
{
    return Error::make(OrvaneDriveSettingsStorage::kErrorDomain, code, std::move(message));
}

// The object of JSON bytes; the parser's own message is not kept, since it quotes the bytes it read and
// these bytes hold tokens.
Expected<nlohmann::json> parseSettings(std::string_view bytes)
{
    auto json = nlohmann::json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return makeUnexpected(settingsError(-2, "The drive settings are not a JSON object"));
    return json;
}

bool hasDriveUUID(const nlohmann::json& settings)
{
    auto found = settings.find("driveUUID");
    return found != settings.end() && !found->is_null();
}
}  // namespace

OrvaneDriveSettingsStorage::OrvaneDriveSettingsStorage(std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory,
                                                       std::shared_ptr<KeychainBackend> keychain)
    : m_workingDirectory(workingDirectory ? std::move(workingDirectory)
                                          : std::make_shared<const OrvaneDriveWorkingDirectory>(std::make_shared<DKFileManager>())),
      m_keychain(std::move(keychain))
{
}

Expected<std::string> OrvaneDriveSettingsStorage::settingsKeyForDrive(const nlohmann::json& entry)
{
    if (!entry.is_object())
        return makeUnexpected(settingsError(-3, "The legacy drive entry is not a dictionary"));
    auto username = entry.find("username");
    auto domain = entry.find("driveDomain");
    if (username == entry.end() || !username->is_string() || domain == entry.end() || !domain->is_string())
        return makeUnexpected(settingsError(-3, "The legacy drive entry has no user name or domain"));
    return username->get<std::string>() + "@" + domain->get<std::string>();
}

std::optional<std::filesystem::path> OrvaneDriveSettingsStorage::settingsFilePath(const std::string& key) const
{
    auto folder = m_workingDirectory->privateSettingsFolderDirectory(key);
    if (!folder) {
        logger()->error("Couldn't get directory of drive private settings", {{"drive", key}});
        return std::nullopt;
    }
    logger()->debug("Private settings", {{"path", *folder}});
    return std::filesystem::path(*folder) / kSettingsFileName;
}

Expected<nlohmann::json> OrvaneDriveSettingsStorage::loadSettingsForDrive(const nlohmann::json& entry) const
{
    auto key = settingsKeyForDrive(entry);
    if (!key)
        return makeUnexpected(key.error());
    return loadSettings(*key);
}

Expected<nlohmann::json> OrvaneDriveSettingsStorage::loadSettings(const std::string& key) const
{
    auto path = settingsFilePath(key);
    if (!path)
        return makeUnexpected(settingsError(-1, "No folder for the drive settings"));
    std::optional<Error> fileError;
    std::optional<nlohmann::json> settings;
    std::error_code code;
    if (std::filesystem::exists(*path, code)) {
        auto bytes = readWholeFile(*path);
        if (!bytes) {
            fileError = bytes.error();
        } else if (auto decoded = Base64::decode(*bytes); !decoded) {
            fileError = settingsError(-2, "The drive settings file is not base64");
        } else if (auto parsed = parseSettings(*decoded); !parsed) {
            fileError = parsed.error();
        } else {
            settings = std::move(*parsed);
        }
    }
    if (!settings) {
        auto converted = convertSettings(key);
        if (!converted)
            return makeUnexpected(fileError ? *fileError : converted.error());
        settings = std::move(*converted);
    }
    if (!hasDriveUUID(*settings)) {
        auto completed = *settings;
        completed["driveUUID"] = makeUUIDString();
        if (saveSettings(completed, key))
            return completed;
    }
    return *settings;
}

Status OrvaneDriveSettingsStorage::saveSettings(const std::optional<nlohmann::json>& settings, const std::string& key) const
{
    auto path = settingsFilePath(key);
    if (!path)
        return makeUnexpected(settingsError(-1, "No folder for the drive settings"));
    if (!settings) {
        std::error_code code;
        std::filesystem::remove(*path, code);
        return {};
    }
    auto text = settings->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return writeFileAtomically(*path, Base64::encode(text));
}

Expected<nlohmann::json> OrvaneDriveSettingsStorage::convertSettings(const std::string& key) const
{
    if (!m_keychain)
        return makeUnexpected(settingsError(-4, "No drive settings found"));
    auto value = KeychainStore::loadValueForKey(*m_keychain, key);
    if (!value || value->empty())
        return makeUnexpected(settingsError(-4, "No drive settings found"));
    auto settings = parseSettings(*value);
    if (!settings)
        return settings;
    if (saveSettings(*settings, key))
        KeychainStore::deleteValueForKey(*m_keychain, key);
    else
        logger()->error("Cannot save the drive settings read from the keychain", {{"drive", key}});
    return settings;
}

Status OrvaneDriveSettingsStorage::removeSettings(const std::string& key) const
{
    auto path = settingsFilePath(key);
    if (!path)
        return makeUnexpected(settingsError(-1, "No folder for the drive settings"));
    std::error_code code;
    std::filesystem::remove(*path, code);
    if (code)
        return makeUnexpected(settingsError(code.value(), "Cannot remove the drive settings"));
    return {};
}

Status OrvaneDriveSettingsStorage::removeSettingsForDrive(const nlohmann::json& entry) const
{
    auto key = settingsKeyForDrive(entry);
    if (!key)
        return makeUnexpected(key.error());
    return removeSettings(*key);
}
