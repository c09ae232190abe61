// Applying the initial-setup file.
#include "Components/InitialSetup/OVInitialSetupManager.h"

#include <charconv>

#include "Common/Logger/Logger.h"
#include "Common/Models/ModelJson.h"
#include "Components/DriveOperationCoordinators/DKDriveLabelProvider.h"
#include "Services/DrivesService/DKDrivesService.h"

namespace {
// Carries the records of the setup file over to the drives service and to the callbacks in
// Targets. The constructor reads the file once into m_data, and the later steps work from that
// copy, while the clean-up steps act on the file at m_file. The method apply fixes the order:
// drives, proxy, language, then moving the file, and the restart last. Because m_data never
// changes, hasConfiguration gives the same answer after apply as before it.
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}  // namespace

// Members are initialised in the order of their declaration, so m_file must stay declared before
// m_data, which is read from it. A failed read does not throw here; it leaves m_data with an error
// and no records.
OVInitialSetupManager::OVInitialSetupManager(std::filesystem::path folder)
    : m_file(folder / OVInitialSetupData::kFileName),
      m_backup(folder / OVInitialSetupData::kBackupFileName),
      m_data(OVInitialSetupData::readFile(m_file))
{
}

void OVInitialSetupManager::setupDrives(const std::function<void(const OVDriveSetupDataItem&)>& handler) const
{
    for (const auto& drive : m_data.drivesData) {
        logger()->debug("[OVInitialSetupManager] setting up drive with data", {{"drive", drive.description()}});
        handler(drive);
    }
}

InitialSetupProxySettings OVInitialSetupManager::proxySettings(const OVProxySetupDataItem& proxy)
{
    auto settings = proxy.proxySettings();
    auto text = [&](const char* key) { return ModelJson::text(settings, key); };
    auto flag = [&](const char* key) { return ModelJson::flag(settings, key); };
    std::string portText = text("serverport");
    long port = 0;
    const char* begin = portText.data();
    const char* end = begin + portText.size();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    // Parsing stops at the first character that is not a digit: " +8080/tcp" gives 8080. Empty
    // text, letters or a number too large for long end up as 0.
    if (std::from_chars(begin, end, port).ec != std::errc())
        port = 0;
    // The port is written anew from the number, so "08080" becomes "8080", while "0" and "-5"
    // become empty text. The values follow the field order of InitialSetupProxySettings.
    return {flag("proxy"), text("serverip"), port < 1 ? std::string() : std::to_string(port), flag("pauthentication"),
            text("pusername"), text("ppassword")};
}

void OVInitialSetupManager::setupProxyPreferences(const std::function<void(const InitialSetupProxySettings&)>& updateProxySettings) const
{
    if (!m_data.proxyData)
        return;
    logger()->debug("[OVInitialSetupManager] saving proxy preferences..", {});
    if (updateProxySettings)
        updateProxySettings(proxySettings(*m_data.proxyData));
}

void OVInitialSetupManager::setupLanguagePreferences(const std::function<void(const std::string&)>& setLanguageWithLocale) const
{
    // A "setLanguage=" line without a value is empty text, not none, so the callback is still
    // called with it.
    if (m_data.settingsData && m_data.settingsData->setLanguage && setLanguageWithLocale)
        setLanguageWithLocale(*m_data.settingsData->setLanguage);
}

bool OVInitialSetupManager::backupConfigFile() const
{
    std::error_code error;
    // After a successful move the file is gone, so a second call ends here with false.
    if (!std::filesystem::exists(m_file, error))
        return false;
    logger()->debug("Backing up config file", {{"configUrl", "file://" + m_file.string()}, {"backupUrl", "file://" + m_backup.string()}});
    auto moved = backupInitialSetupFile(m_file, m_backup);
    if (!moved) {
        logger()->error("Error backing up config file", {{"configUrl", "file://" + m_file.string()},
                                                         {"backupUrl", "file://" + m_backup.string()},
                                                         {"error", moved.error().message}});
        return false;
    }
    return true;
}

void OVInitialSetupManager::apply(DKDrivesService& drivesService, const Targets& targets) const
{
    DKDriveLabelProvider labels([&drivesService](const std::string& label) { return drivesService.isLabelUnique(label); });
    if (m_data.hasDrivesConfiguration()) {
        setupDrives([&](const OVDriveSetupDataItem& drive) {
            // Returns from the lambda only: a drive without a label, or with one already in use,
            // is skipped and the next is still tried.
            if (!drive.driveLabel || !drivesService.isLabelUnique(*drive.driveLabel))
                return;
            // The derived label is passed beside the configuration, which keeps the label as
            // written in the file.
            auto label = labels.labelWithSubdomain(drive.userDomain(), drive.driveLabel);
            OVPendingDriveConfiguration configuration{drive.username(), drive.domainUrl(), drive.driveLabel,
                                                      drive.cloudStartPath, drive.isAuthTypeSSO()};
            drivesService.addPendingDrive(configuration, label);
        });
    }
    if (m_data.hasProxyConfiguration()) {
        // This block has to come before backupConfigFile: once the file is renamed,
        // removeProxyPasswordLines finds nothing at m_file and reports success, and the backup
        // would keep the password lines.
        setupProxyPreferences(targets.updateProxySettings);
        // The password now lives enciphered in the preferences; it leaves the file before the backup.
        if (auto removed = removeProxyPasswordLines(m_file); !removed)
            logger()->error("Cannot remove the proxy password from the setup file", {{"error", removed.error().message}});
    }
    if (m_data.hasSettingsConfiguration())
        setupLanguagePreferences(targets.setLanguageWithLocale);
    // Runs whatever the file contained, so a file that gave no records, for instance because it is
    // not UTF-8, is moved aside too.
    backupConfigFile();
    if (m_data.settingsData && m_data.settingsData->setLanguage && targets.restartApplication) {
        // A file that could be neither moved nor removed would restart the application at every start.
        std::error_code error;
        // When the check itself fails, exists returns false and sets error; that counts as still
        // in place, so no restart is risked.
        if (std::filesystem::exists(m_file, error) || error) {
            logger()->error("Setup file still in place: the language applies at the next start without a restart", {});
            return;
        }
        targets.restartApplication();
    }
}
