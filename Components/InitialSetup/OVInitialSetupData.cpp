// Reading the initial-setup file.
#include "Components/InitialSetup/OVInitialSetupData.h"

#include <algorithm>
#include <cctype>

#include "Common/Unicode/Unicode.h"
#include "Platform/FileSystem/AtomicFile.h"

namespace {

constexpr const char* kTrimmed = " \t\r\n";

std::string trim(const std::string& text, const char* characters = kTrimmed)
{
    auto start = text.find_first_not_of(characters);
    if (start == std::string::npos)
        return {};
    auto end = text.find_last_not_of(characters);
    return text.substr(start, end - start + 1);
}

std::string lowercasedASCII(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

}  // namespace

OVConfigDataItem OVConfigDataItem::parseLineText(const std::string& line)
{
    OVConfigDataItem item;
    auto stripped = trim(line);
    if (stripped.empty()) {
        item.type = Type::empty;
    } else if (stripped.front() == '#') {
        item.type = Type::comment;
    } else if (stripped.front() == '[') {
        item.type = Type::section;
        item.sectionId = trim(trim(stripped, "[]"));
    } else {
        item.type = Type::keyValue;
        auto equals = std::count(stripped.begin(), stripped.end(), '=');
        if (equals == 1) {
            auto at = stripped.find('=');
            item.key = trim(stripped.substr(0, at));
            item.value = trim(stripped.substr(at + 1));
        } else {
            item.key = stripped;  // no "=" or several: the whole line is the key and matches no field
        }
    }
    return item;
}

bool OVConfigDataItem::valueAsBool() const
{
    auto lowered = lowercasedASCII(value);
    return lowered == "yes" || lowered == "true" || lowered == "1" || lowered == "enable" || lowered == "enabled";
}

std::string OVConfigDataItem::description() const
{
    static const char* names[] = {"UNKNOWN", "COMMENT", "SECTION", "EMPTY", "KEYVALUE"};
    std::string typeText = names[static_cast<int>(type)];
    if (type == Type::section)
        return "[" + typeText + "] " + sectionId;
    if (type == Type::keyValue)
        return "[" + typeText + "] " + key + ": " + (key == "proxyPassword" ? std::string() : value);
    return "[" + typeText + "]";
}

std::optional<std::string> OVDriveSetupDataItem::username() const { return nonEmpty(userName); }
std::optional<std::string> OVDriveSetupDataItem::domainUrl() const { return nonEmpty(userDomainUrl); }

std::optional<std::string> OVDriveSetupDataItem::userDomain() const
{
    auto domain = domainUrl();
    if (!domain)
        return std::nullopt;
    return domain->substr(0, domain->find('.'));
}

bool OVDriveSetupDataItem::isAuthTypeSSO() const
{
    return setupAuthType && lowercasedASCII(*setupAuthType) == "sso";
}

nlohmann::json OVDriveSetupDataItem::description() const
{
    return {{"driveLabel", driveLabel.value_or("")},
            {"setupAuthType", setupAuthType.value_or("")},
            {"userName", userName.value_or("")},
            {"userDomainUrl", userDomainUrl.value_or("")}};
}

void OVDriveSetupDataItem::update(const OVConfigDataItem& item)
{
    if (item.type != OVConfigDataItem::Type::keyValue)
        return;
    if (item.key == "driveLabel")
        driveLabel = item.value;
    else if (item.key == "userName")
        userName = item.value;
    else if (item.key == "userDomainUrl")
        userDomainUrl = item.value;
    else if (item.key == "cloudStartPath")
        cloudStartPath = item.value;
    else if (item.key == "setupAuthType")
        setupAuthType = item.value;
}

nlohmann::json OVProxySetupDataItem::proxySettings() const
{
    return {{"proxy", isProxyEnabled ? 1 : 0},
            {"pauthentication", isProxyAuthenticated ? 1 : 0},
            {"serverip", proxyServer.value_or("")},
            {"serverport", proxyServerPort.value_or("")},
            {"pproxytype", proxyType.value_or("")},
            {"pusername", proxyUserName.value_or("")},
            {"ppassword", proxyPassword.value_or("")}};
}

void OVProxySetupDataItem::update(const OVConfigDataItem& item)
{
    if (item.type != OVConfigDataItem::Type::keyValue)
        return;
    if (item.key == "isProxyEnabled")
        isProxyEnabled = item.valueAsBool();
    else if (item.key == "isProxyAuthenticated")
        isProxyAuthenticated = item.valueAsBool();
    else if (item.key == "proxyServer")
        proxyServer = item.value;
    else if (item.key == "proxyServerPort")
        proxyServerPort = item.value;
    else if (item.key == "proxyType")
        proxyType = item.value;
    else if (item.key == "proxyUserName")
        proxyUserName = item.value;
    else if (item.key == "proxyPassword")
        proxyPassword = item.value;
}

void OVSettingsSetupDataItem::update(const OVConfigDataItem& item)
{
    if (item.type != OVConfigDataItem::Type::keyValue)
        return;
    if (item.key == "setLanguage")
        setLanguage = item.value;
    else if (item.key == "isAutoUpdateDisabled")
        isAutoUpdateDisabled = item.valueAsBool();
}

OVInitialSetupData OVInitialSetupData::parseText(std::string text)
{
    OVInitialSetupData data;
    data.configText = std::move(text);
    std::optional<OVConfigDataSection> current;
    std::size_t start = 0;
    const auto& all = *data.configText;
    while (start <= all.size() && !all.empty()) {
        auto end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        auto item = OVConfigDataItem::parseLineText(all.substr(start, end - start));
        start = end + 1;
        if (item.type == OVConfigDataItem::Type::section) {
            if (current)
                data.sections.push_back(std::move(*current));
            current = OVConfigDataSection{item.sectionId, {}};
        } else if (item.type == OVConfigDataItem::Type::keyValue && current) {
            current->dataItems.push_back(std::move(item));
        }
    }
    if (current)
        data.sections.push_back(std::move(*current));

    std::map<std::string, OVDriveSetupDataItem> drives;
    for (const auto& section : data.sections) {
        if (section.sectionId.rfind("proxy", 0) == 0) {
            if (!data.proxyData)
                data.proxyData.emplace();
            for (const auto& item : section.dataItems)
                data.proxyData->update(item);
        }
        if (section.sectionId.rfind("drive", 0) == 0) {
            auto& drive = drives[section.sectionId];
            for (const auto& item : section.dataItems)
                drive.update(item);
        }
        if (section.sectionId.rfind("settings", 0) == 0) {
            if (!data.settingsData)
                data.settingsData.emplace();
            for (const auto& item : section.dataItems)
                data.settingsData->update(item);
        }
    }
    for (auto& [id, drive] : drives)
        data.drivesData.push_back(std::move(drive));
    return data;
}

OVInitialSetupData OVInitialSetupData::readFile(const std::filesystem::path& path)
{
    auto text = readWholeFile(path);
    if (!text) {
        OVInitialSetupData data;
        data.error = text.error();
        return data;
    }
    if (!Unicode::isValidUTF8(*text)) {
        OVInitialSetupData data;
        data.error = Error::make("com.orvane.initialSetup", 1, "the setup file is not UTF-8 text");
        return data;
    }
    return parseText(std::move(*text));
}

Status removeProxyPasswordLines(const std::filesystem::path& path)
{
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return {};
    auto text = TRY(readWholeFile(path));
    std::string kept;
    bool removed = false;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        start = end == std::string::npos ? text.size() : end + 1;
        auto item = OVConfigDataItem::parseLineText(line);
        if (item.type == OVConfigDataItem::Type::keyValue && item.key == "proxyPassword") {
            removed = true;
            continue;
        }
        kept += line;
    }
    if (!removed)
        return {};
    return writeFileAtomically(path, kept, 0600);
}

Status backupInitialSetupFile(const std::filesystem::path& file, const std::filesystem::path& backup)
{
    std::error_code error;
    std::filesystem::rename(file, backup, error);
    if (!error)
        return {};
    std::error_code removeError;
    std::filesystem::remove(file, removeError);
    return makeUnexpected(Error::make("com.orvane.initialSetup", error.value(),
                                      removeError ? "the setup file could not be moved aside or removed"
                                                  : "the setup file could not be moved aside; it was removed"));
}
