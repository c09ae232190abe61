// Reading the initial-setup file.
#include "Components/InitialSetup/OVInitialSetupData.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "Platform/FileSystem/AtomicFile.h"

namespace {

// Maps the sections of a parsed configuration onto typed drive, proxy and settings records, and
// cleans up the file they came from. Both readFile and parseText first let the base class build
// the sections, then call fillRecords, which picks a record by the section id's prefix and hands
// each item to that record's update. Values stay text except for the switches, which go through
// valueAsBool. The two free functions at the end work on the file itself and need no record.
std::string lowercasedASCII(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A line such as "userName=" stores empty text rather than none; this lets callers treat both as
// missing.
std::optional<std::string> nonEmpty(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> OVDriveSetupDataItem::username() const { return nonEmpty(userName); }
std::optional<std::string> OVDriveSetupDataItem::domainUrl() const { return nonEmpty(userDomainUrl); }

std::optional<std::string> OVDriveSetupDataItem::userDomain() const
{
    auto domain = domainUrl();
    if (!domain)
        return std::nullopt;
    // "acme.example.com" gives "acme". Without a dot find returns npos, and substr then yields the
    // whole domain.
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

// Keys are compared with their exact letter case and unknown ones are ignored. When a key occurs
// twice, the later line replaces the earlier value.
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
    // Every key is present in the result: a missing text becomes "" and a switch becomes 1 or 0,
    // so a reader need not handle absent entries.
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
    // Text that valueAsBool does not recognise counts as false, so a later "isProxyEnabled=no"
    // turns an earlier "yes" off again.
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
    data.parse();
    data.fillRecords();
    return data;
}

OVInitialSetupData OVInitialSetupData::readFile(const std::filesystem::path& path)
{
    OVInitialSetupData data;
    data.read(path);
    data.fillRecords();
    return data;
}

// Appends to drivesData and updates existing records without clearing them, so it is meant to run
// once on a fresh object, after the sections are built.
void OVInitialSetupData::fillRecords()
{
    std::map<std::string, OVDriveSetupDataItem> drives;
    for (const auto& section : sections) {
        // With position 0, rfind tests only the beginning: "proxy1" matches, "myproxy" does not.
        // The record is created even if the section has no items, which is enough for
        // hasProxyConfiguration.
        if (section.sectionId.rfind("proxy", 0) == 0) {
            if (!proxyData)
                proxyData.emplace();
            for (const auto& item : section.dataItems)
                proxyData->update(item);
        }
        if (section.sectionId.rfind("drive", 0) == 0) {
            // Sections with the same id share one record, so a second "[drive1]" adds to the first
            // or overrides its values.
            auto& drive = drives[section.sectionId];
            for (const auto& item : section.dataItems)
                drive.update(item);
        }
        if (section.sectionId.rfind("settings", 0) == 0) {
            if (!settingsData)
                settingsData.emplace();
            for (const auto& item : section.dataItems)
                settingsData->update(item);
        }
    }
    // The map orders ids as text, not by number: "drive10" comes before "drive2".
    for (auto& [id, drive] : drives)
        drivesData.push_back(std::move(drive));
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
        // The newline stays part of the line, so kept lines are copied byte for byte, CRLF
        // included; parseLineText trims its own copy. For "a=1\nb=2" the pieces are "a=1\n" and
        // "b=2", after which start is 7, the size.
        auto line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        start = end == std::string::npos ? text.size() : end + 1;
        auto item = OVConfigDataItem::parseLineText(line);
        if (item.type == OVConfigDataItem::Type::keyValue && item.key == "proxyPassword") {
            removed = true;
            continue;
        }
        kept += line;
    }
    // Without a match the file is not rewritten at all and keeps its present mode.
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
    // The result is a failure even when the removal worked, since no backup was made; the message
    // tells the two cases apart. The code is that of the failed move, not of the removal.
    return makeUnexpected(Error::make("com.orvane.initialSetup", error.value(),
                                      removeError ? "the setup file could not be moved aside or removed"
                                                  : "the setup file could not be moved aside; it was removed"));
}
