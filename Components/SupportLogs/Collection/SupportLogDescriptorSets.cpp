/*
 * Turns a set of base folders, and for a log pull one drive, into the ordered descriptor lists
 * that the preparator works through. Both public sets put their own sources first and append
 * commonSet, which also creates the logs and data folders. Nothing is copied or checked for
 * existence here: a descriptor may name a source that is missing, and the preparator skips it.
 */
#include "Components/SupportLogs/Collection/SupportLogDescriptorSets.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace fs = std::filesystem;

namespace {
std::regex compiled(const char* pattern)
{
    try {
        // Case is ignored, so "finder_1.spin" matches kSpinPattern, while "Finder_1.spin.gz" does
        // not because of the closing "$". kCrashPattern has no "$" and so also takes
        // "Orvane_1.crash.gz".
        return std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
    } catch (const std::regex_error& error) {
        // The patterns are constants: failing to compile one is a programming error.
        std::fprintf(stderr, "Invalid regexes: %s\n", error.what());
        std::abort();
    }
}

void ensureFolders(const SupportLogsLocations& locations)
{
    // With an empty support folder, logsFolder() would be the relative path "Logs", and the
    // folders would be made in the current directory.
    if (locations.supportFolder.empty())
        return;
    (void)ApplicationSupportPaths::createDirectories(locations.logsFolder());
    (void)ApplicationSupportPaths::createDirectories(locations.dataFolder());
}

// A drive name as one file name: "/" and NUL, which would make it a path, become "_".
std::string fileNameOf(std::string name)
{
    // The name is a copy, so the drive keeps its own: "Team/Art" gives "Team_Art" here and stays
    // unchanged there.
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    return name;
}

// The diagnostic logs are written under this name; collecting from the same name keeps them in archives.
fs::path diagnosticLogsFolder(const SupportLogsLocations& locations)
{
    return locations.logsFolder() / DKDiagnosticLoggingConfiguration::kDiagnosticFolderName;
}
}

std::vector<SupportLogDescriptor> SupportLogDescriptorSets::commonSet(const SupportLogsLocations& locations)
{
    ensureFolders(locations);
    const fs::path logs = locations.logsFolder();
    const fs::path reports = locations.reportsFolder;
    std::vector<SupportLogDescriptor> set;
    set.push_back({(logs / "sync").string(), "sync", std::nullopt});
    set.push_back({(logs / "OrvaneDriveUILogs").string(), "OrvaneDriveUILogs", std::nullopt});
    // The logs folder is listed twice, once per pattern, and the matching files land at the top of
    // the work folder, beside "sync".
    set.push_back({logs.string(), SupportLogDescriptor::kWorkFolder, compiled(kActionsPattern)});
    set.push_back({logs.string(), SupportLogDescriptor::kWorkFolder, compiled(kInstallPattern)});
    // An unknown base folder drops its descriptors: without reports five of the eight remain,
    // without the extension seven, without both four.
    if (!reports.empty()) {
        set.push_back({reports.string(), "Crashes", compiled(kCrashPattern)});
        set.push_back({reports.string(), "Spin", compiled(kSpinPattern)});
        set.push_back({reports.string(), "SystemDiagnosticFiles", compiled(kDiagnosticsPattern)});
    }
    if (!locations.finderExtensionLogsFolder.empty())
        set.push_back({locations.finderExtensionLogsFolder.string(), "FinderExtension", std::nullopt});
    return set;
}

std::vector<SupportLogDescriptor> SupportLogDescriptorSets::contactSupportSet(const SupportLogsLocations& locations)
{
    std::vector<SupportLogDescriptor> set;
    set.push_back({locations.dataFolder().string(), "orvane_drive_db", std::nullopt});
    set.push_back({(locations.logsFolder() / "OrvaneFS").string(), "OrvaneFS", std::nullopt});
    set.push_back({diagnosticLogsFolder(locations).string(), kDiagnosticsDestination, std::nullopt});
    // The common entries are moved, not copied, so common holds only emptied descriptors
    // afterwards.
    auto common = commonSet(locations);
    set.insert(set.end(), std::make_move_iterator(common.begin()), std::make_move_iterator(common.end()));
    return set;
}

std::vector<SupportLogDescriptor> SupportLogDescriptorSets::logPullSet(const SupportLogsLocations& locations,
                                                                       const Drive& drive)
{
    std::vector<SupportLogDescriptor> set;
    // A drive UUID that is not one plain name would point outside the drive's own folders: its
    // per-drive sources are left out then.
    if (ApplicationSupportPaths::isPlainComponent(drive.driveUUID)) {
        // The "_db" ending keeps the destination one ordinary name whatever the drive is called:
        // ".." becomes ".._db" and an empty name "_db".
        set.push_back({(locations.dataFolder() / drive.driveUUID).string(), fileNameOf(drive.driveName) + "_db",
                       std::nullopt});
        set.push_back({(locations.logsFolder() / "OrvaneFS" / drive.driveUUID).string(), "OrvaneFS", std::nullopt});
        set.push_back(
            {(diagnosticLogsFolder(locations) / drive.driveUUID).string(), kDiagnosticsDestination, std::nullopt});
    }
    // Uses no drive value, so it is added even when the UUID was refused. It follows the drive's
    // diagnostic logs because its destination lies inside theirs: placed earlier, it would create
    // "diagnostics" before the drive's folder is copied to that path.
    set.push_back({(diagnosticLogsFolder(locations) / DKDiagnosticLoggingConfiguration::kGenericFolderName).string(),
                   std::string(kDiagnosticsDestination) + "/" + DKDiagnosticLoggingConfiguration::kGenericFolderName,
                   std::nullopt});
    auto common = commonSet(locations);
    set.insert(set.end(), std::make_move_iterator(common.begin()), std::make_move_iterator(common.end()));
    return set;
}
